#include <string>

#include "app_core/shutdown_flush.hpp"
#include "commands/command_bodies.hpp"

namespace quorlane::commands {
Result<std::string> exit_app(CommandCall& call) {
  shell::Shell& app = call.app();
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  app_core::shutdown_flush((*state)->db);
  app.exit(0);
  return std::string(kNullAnswer);
}

}  // namespace quorlane::commands
