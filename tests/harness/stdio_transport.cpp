#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "commands/command_table.hpp"
#include "transports.hpp"

namespace quorlane::harness {
namespace {

// One request line, started: its id as sent (null when it cannot be read), what blocks until its
// answer frame exists, and whether the program runs it as a task.
struct Started {
  std::string id_text;
  std::function<std::string()> answer;
  bool task = false;
};

bool is_task_command(std::string_view name) {
  const commands::CommandEntry* entry = commands::find_command(commands::command_table(), name);
  return entry != nullptr && entry->task_failure_prefix.has_value();
}

Started start_line(Harness& harness, const std::string& line) {
  auto request = json::parse_strict(line);
  const json::Value* id = request ? json::find_member(*request, "id") : nullptr;
  const json::Value* command = request ? json::find_member(*request, "cmd") : nullptr;
  Started started{id != nullptr ? id->dump() : "null", {}, false};
  if (command == nullptr || !command->is_string()) {
    started.answer = [] { return std::string(R"({"err":"malformed request line"})"); };
    return started;
  }
  std::string name = command->get<std::string>();
  auto args = json::take_member(*request, "args");
  started.task = is_task_command(name);
  started.answer = harness.start_request(name, args ? std::move(*args) : json::Value::object());
  return started;
}

// Writes the answer line of `started` once its frame exists; the frame's leading "{" is taken
// over in the frame's own buffer, so the answer is not copied. Lines never interleave.
void write_answer(const Started& started) {
  static std::mutex& output = *new std::mutex;
  std::string frame = started.answer();
  frame.replace(0, 1, R"({"id":)" + started.id_text + ",");
  const std::lock_guard lock(output);
  std::cout << frame << '\n' << std::flush;
}

}  // namespace

void serve_stdio(Harness& harness) {
  std::string line;
  while (!harness.exiting() && std::getline(std::cin, line)) {
    if (line.empty()) continue;
    auto answering = std::make_unique<Harness::Answering>(harness);
    Started started = start_line(harness, line);
    if (!started.task) {
      write_answer(started);
      continue;
    }
    // Answered when it finishes, while later requests go on.
    std::thread([started = std::move(started), answering = std::move(answering)] {
      write_answer(started);
    }).detach();
  }
  harness.begin_exit();
}

}  // namespace quorlane::harness
