#include <iostream>
#include <string>
#include <utility>

#include "transports.hpp"

namespace quorlane::harness {
namespace {

// Answers one line: the id as sent (null when it cannot be read) and the harness's frame, whose
// leading "{" is taken over in the frame's own buffer. Neither the arguments nor the answer are
// copied.
std::string answer_line(Harness& harness, const std::string& line) {
  auto request = json::parse_strict(line);
  const json::Value* id = request ? json::find_member(*request, "id") : nullptr;
  const json::Value* command = request ? json::find_member(*request, "cmd") : nullptr;
  const std::string id_text = id != nullptr ? id->dump() : "null";
  if (command == nullptr || !command->is_string()) {
    return R"({"id":)" + id_text + R"(,"err":"malformed request line"})";
  }
  std::string name = command->get<std::string>();
  auto args = json::take_member(*request, "args");
  std::string frame = harness.request(name, args ? std::move(*args) : json::Value::object());
  frame.replace(0, 1, R"({"id":)" + id_text + ",");
  return frame;
}

}  // namespace

void serve_stdio(Harness& harness) {
  std::string line;
  while (!harness.exiting() && std::getline(std::cin, line)) {
    if (line.empty()) continue;
    const Harness::Answering answering(harness);
    std::cout << answer_line(harness, line) << '\n' << std::flush;
  }
  harness.begin_exit();
}

}  // namespace quorlane::harness
