#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "transports.hpp"

namespace quorlane::harness {
namespace {

// Standard input in lines, noting when everything written to it so far has been taken.
class InputLines {
 public:
  // The next line; none at the end of input.
  std::optional<std::string> next() {
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      if (!pending()) set_taken(true);
      if (!fill()) {
        if (buffer_.empty()) return std::nullopt;
        return std::exchange(buffer_, {});
      }
      set_taken(false);
    }
  }

  // Marks the input as taken for good: nothing more is read.
  void close() { set_taken(true); }

  void wait_until_taken() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return taken_; });
  }

 private:
  // Whether bytes (or the end) are there to read without waiting.
  static bool pending() {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
  }

  // Reads what comes next; false at the end of input.
  bool fill() {
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n > 0) {
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
      }
      if (n == 0 || errno != EINTR) return false;
    }
  }

  void set_taken(bool taken) {
    {
      std::lock_guard lock(mutex_);
      taken_ = taken;
    }
    changed_.notify_all();
  }

  std::string buffer_;  // read by the serving thread alone
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_; true until something is read, so that a program that ends before serving
  // waits for nothing.
  bool taken_ = true;
};

InputLines& input() {
  static InputLines& lines = *new InputLines;
  return lines;
}

// One request line as read: its id as sent (null when it cannot be read), its command (empty
// when the line is no request) and its arguments.
struct Line {
  std::string id_text;
  std::string command;
  json::Value args;
};

Line read_request(const std::string& text) {
  auto request = json::parse_strict(text);
  const json::Value* id = request ? json::find_member(*request, "id") : nullptr;
  const json::Value* command = request ? json::find_member(*request, "cmd") : nullptr;
  Line line{id != nullptr ? id->dump() : "null", {}, json::Value::object()};
  if (command == nullptr || !command->is_string()) return line;
  line.command = command->get<std::string>();
  if (auto args = json::take_member(*request, "args")) line.args = std::move(*args);
  return line;
}

// Starts the request of `line`; what blocks until its answer frame exists.
std::function<std::string()> start_line(Harness& harness, Line& line) {
  if (line.command.empty()) {
    return [] { return std::string(R"({"err":"malformed request line"})"); };
  }
  return harness.start_request(line.command, std::move(line.args));
}

// Writes the answer line of request `id_text` once its frame exists; the frame's leading "{" is
// taken over in the frame's own buffer, so the answer is not copied. Lines never interleave.
void write_answer(const std::string& id_text, const std::function<std::string()>& answer) {
  static std::mutex& output = *new std::mutex;
  std::string frame = answer();
  frame.replace(0, 1, R"({"id":)" + id_text + ",");
  const std::lock_guard lock(output);
  std::cout << frame << '\n' << std::flush;
}

}  // namespace

void serve_stdio(Harness& harness) {
  while (!harness.exiting()) {
    const auto text = input().next();
    if (!text) break;
    if (text->empty()) continue;
    Line line = read_request(*text);
    auto answering = std::make_unique<Harness::Answering>(harness, line.command);
    auto answer = start_line(harness, line);
    if (!Harness::is_task(line.command)) {
      write_answer(line.id_text, answer);
      continue;
    }
    // Answered when it finishes, while later requests go on.
    std::thread([id_text = std::move(line.id_text), answer = std::move(answer),
                 answering = std::move(answering)] {
      write_answer(id_text, answer);
    }).detach();
  }
  input().close();
  // The end of input ends the harness as harness_exit does: the tasks taken answer first.
  harness.finish_tasks();
  harness.begin_exit();
}

void wait_until_stdin_taken() { input().wait_until_taken(); }

}  // namespace quorlane::harness
