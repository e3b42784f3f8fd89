#pragma once
// The start-up of the program, shared by the desktop program and the test harness: open the
// database, set up the tracker channel and threshold, start the worker threads, register the
// state, the command table and the setup step with the web-view shell, and run its event loop.
// Thread: the main thread, once per process. Locks: none held across the loop.
#include <string_view>

#include "google_drive/cloud_config.hpp"
#include "platform/platform.hpp"

namespace quorlane::commands {
class TaskRuntime;
}
namespace quorlane::shell {
class Shell;
}

namespace quorlane::app {

// The file start-up failures are written to, in the database's folder.
inline constexpr std::string_view kStartupErrorLog = "startup_error.log";

// Runs the program on `shell` with the machine's facilities in `platform` and the cloud drive of
// `cloud` (all three must outlive the process). Returns the event loop's exit code. One tracker
// runs per data folder: when another process already runs for the same folder, it asks that one to
// show and focus its window and returns 0 (1, with a line on standard error, when it does not
// answer), starting nothing. When the database cannot be opened it writes "Failed to initialize
// database: <error>" to standard error (with a line break) and to "startup_error.log" in the
// folder "Quorlane" under the local (else roaming) application-data folder (replacing it, without
// a line break), starts nothing and returns 0.
[[nodiscard]] int run(shell::Shell& shell, const platform::Platform& platform,
                      const google_drive::CloudConfig& cloud);

// The runtime of the program's task commands: one per process and never destroyed, as task
// threads may still run when the loop has ended. The test harness abandons its waits as it ends.
[[nodiscard]] commands::TaskRuntime& task_runtime();

}  // namespace quorlane::app
