#pragma once
// The user's pause switch as the store applies it: pausing closes the open
// interval and forgets a remembered idle start; resuming drops what the pause
// left in memory so that the next sample opens a fresh interval. Thread: any.
// Locks: each call takes `event_lock` for its whole run.
#include "db/database.hpp"

namespace quorlane::db {

// Closes the open interval as "paused" unless already paused, forgets the idle
// start (time from before the pause is never stored as idle) and sets the pause
// flag. REQUIRES: no lock of `db` held.
void pause_tracking(Database& db);

// When paused, opens nothing: drops the interval held in memory unwritten,
// forgets its checkpoint and the idle start, and clears the pause flag. While
// recording runs it changes nothing, so the open interval, its checkpoint and
// an idle start stay as they are. REQUIRES: no lock of `db` held.
void resume_tracking(Database& db);

}  // namespace quorlane::db
