/*
 * Bodies that wipe the recorded data or quit the program; both need the store's state first.
 */
#include <string>

#include "commands/command_bodies.hpp"
#include "db/intervals/recorded_data.hpp"
#include "enterprise/enterprise_config.hpp"
#include "shell/tray_handlers.hpp"
#include "tracker/tracker_reset.hpp"

namespace quorlane::commands {

Result<std::string> clear_all_data(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // An organisation's records are not the user's to wipe; the page hides the button too.
  if (enterprise::load_enterprise_config(enterprise::config_places(call.platform()))) {
    return fail("Data clearing is disabled while managed by your organization.");
  }
  // The tracker's in-memory state is reset only after the rows are cleared, so a failed clear
  // leaves tracking as it was.
  if (auto cleared = db::clear_recorded_data((*state)->db); !cleared) {
    return fail(std::move(cleared.error()));
  }
  const platform::Platform& platform = call.platform();
  tracker::reset_tracker_state(tracker::TrackerContext{platform.desktop, platform.clock});
  return std::string(kNullAnswer);
}

Result<std::string> exit_app(CommandCall& call) {
  shell::Shell& app = call.app();
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // The flush runs later, inside quit_program's callback, so the hook and the database handle are
  // captured by value; an empty hook is skipped.
  shell::quit_program(app, [flush = call.env().shutdown_flush, db = (*state)->db]() mutable {
    if (flush) flush(db);
  });
  return std::string(kNullAnswer);
}

}  // namespace quorlane::commands
