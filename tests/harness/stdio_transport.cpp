#include <iostream>
#include <string>

#include "transports.hpp"

namespace quorlane::harness {
namespace {

// Answers one line: the id as sent (null when it cannot be read) and the harness's frame, whose
// leading "{" is taken over.
std::string answer_line(Harness& harness, const std::string& line) {
  auto request = json::parse_strict(line);
  const json::Value* id = request ? json::find_member(*request, "id") : nullptr;
  const json::Value* command = request ? json::find_member(*request, "cmd") : nullptr;
  const std::string id_text = id != nullptr ? id->dump() : "null";
  if (command == nullptr || !command->is_string()) {
    return R"({"id":)" + id_text + R"(,"err":"malformed request line"})";
  }
  const json::Value* args = json::find_member(*request, "args");
  const std::string frame =
      harness.request(command->get<std::string>(), args != nullptr ? *args : json::Value::object());
  return R"({"id":)" + id_text + "," + frame.substr(1);
}

}  // namespace

void serve_stdio(Harness& harness) {
  std::string line;
  while (!harness.exiting() && std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::cout << answer_line(harness, line) << std::endl;
  }
  harness.begin_exit();
}

}  // namespace quorlane::harness
