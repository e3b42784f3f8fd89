#pragma once
// The once-only flush at the end of the program: the open interval is closed with the end reason
// "shutdown"; then, on an enrolled device, every finished interval goes to the organisation's
// server (30 s at the most), and a cloud backup is uploaded when the stored schedule is "on_exit".
// Every way out (the tray's quit item, the exit command, the shell's exit events) calls it; only
// the first call in the process does anything, later ones return at once.
// Thread: the shell's loop thread. Locks: `event_lock` while the interval is closed, none during
// the uploads, whose request time limits bound how long the exit waits.
#include "db/database.hpp"
#include "google_drive/cloud_config.hpp"
#include "platform/platform.hpp"

namespace quorlane::app {

// On the first call in the process: closes the open interval at the clock's time with
// "shutdown", then runs the final enterprise upload when the device is enrolled, then uploads a
// backup through `cloud` when "google_backup_schedule" (default "off") is exactly "on_exit".
// Reports nothing. REQUIRES: no lock of `db` held.
void shutdown_flush(db::Database& db, const platform::Platform& platform,
                    const google_drive::CloudConfig& cloud);

}  // namespace quorlane::app
