#pragma once
// The snapshot of the tracker's still-open interval that every report adds as active time.
// Thread: any command thread. Locks: takes `paused`, `current_interval` and `checkpoint` of the
// Database one at a time, never two at once, never `conn`.
#include <cstdint>
#include <optional>

#include "db/activity_interval.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::reports {

// A copy of the open interval with the part of it not yet stored by the checkpoint.
struct LiveInterval {
  db::ActivityInterval interval;   // id none
  std::int64_t live_start_ms = 0;  // start_time + flushed seconds
  std::int64_t live_seconds = 0;   // whole seconds from live_start_ms to now, never negative
  bool already_stored = false;     // the checkpoint has written part of it as a row
};

// The open interval at `now_ms`, or none when tracking is paused, nothing is open, it starts after
// now, or (unless `uncapped`) it started more than 24 hours before now.
// REQUIRES: `conn` not held by the caller (it is the innermost lock).
[[nodiscard]] std::optional<LiveInterval> snapshot_live_interval(db::Database& db,
                                                                 std::int64_t now_ms,
                                                                 bool uncapped);

}  // namespace quorlane::reports
