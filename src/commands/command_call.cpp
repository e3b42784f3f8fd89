#include "commands/command_call.hpp"

namespace quorlane::commands {

Result<AppState*> CommandCall::state() const {
  if (seen_ != nullptr) return seen_;
  const auto state = request_.app->state<AppState>();
  if (!state) {
    std::string text = "state not managed for field `state` on command `";
    text.append(request_.command).append("`. You must call `.manage()` before using this command");
    return fail(std::move(text));
  }
  // The shell keeps managed state for the life of the process.
  return state.get();
}

std::string bool_answer(bool value) { return value ? "true" : "false"; }

std::string answer_buffer() {
  std::string out;
  out.reserve(128);
  return out;
}

}  // namespace quorlane::commands
