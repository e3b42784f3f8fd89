#pragma once
// The once-only flush at the end of the program: the open interval is closed with the end reason
// "shutdown"; then, on an enrolled device, every finished interval goes to the organisation's
// server, and a cloud backup is uploaded when the schedule is "on_exit" (also when none is stored,
// as the cloud status shows it). The whole flush ends within 30 s, however the servers behave and
// however long the history: what could not be sent by then stays queued (rows unmarked, no backup
// time stored) for the next start.
// Every way out (the tray's quit item, the exit command, the shell's exit events) calls it; only
// the first call in the process does anything, later ones return at once.
// Thread: any; the quit item and the exit command run it off the loop thread, so the window is
// not frozen meanwhile. Locks: `event_lock` while the interval is closed, none during the
// uploads.
#include <chrono>

#include "db/database.hpp"
#include "enterprise/enterprise_config.hpp"
#include "google_drive/cloud_config.hpp"
#include "platform/platform.hpp"

namespace quorlane::app {

// How long the whole flush may take.
inline constexpr std::chrono::seconds kShutdownBudget{30};

// On the first call in the process: flush_within(kShutdownBudget). Reports nothing.
// REQUIRES: no lock of `db` held.
void shutdown_flush(db::Database& db, const platform::Platform& platform,
                    const google_drive::CloudConfig& cloud);

// The flush itself, every time it is called: closes the open interval at the clock's time with
// "shutdown", then runs the final enterprise upload when the device is enrolled, then uploads a
// backup through `cloud` when "google_backup_schedule" (default "on_exit") is exactly "on_exit"
// and an account is linked; no request outlasts `budget` counted from the call, the backup's
// scratch file is gone by then too, and a step that finds no time left is skipped. A backup that
// fails or is stopped by the budget says why on standard error ("The cloud backup at exit did not
// finish: " and the upload's text), and so does one skipped for lack of time.
void flush_within(db::Database& db, const enterprise::ConfigPlaces& places,
                  const google_drive::CloudConfig& cloud, std::chrono::milliseconds budget);

}  // namespace quorlane::app
