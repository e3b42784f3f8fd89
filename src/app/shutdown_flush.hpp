#pragma once
// The once-only flush at the end of the program: the open interval is closed with the end reason
// "shutdown". Every way out (the tray's quit item, the exit command, the shell's exit events) calls
// it; only the first call in the process does anything, later ones return at once.
// Thread: the shell's loop thread. Locks: `event_lock` while the interval is closed.
#include "db/database.hpp"

namespace quorlane::app {

// Closes the open interval at the clock's time with "shutdown" on the first call in the process.
// Reports nothing. REQUIRES: no lock of `db` held.
void shutdown_flush(db::Database& db);

}  // namespace quorlane::app
