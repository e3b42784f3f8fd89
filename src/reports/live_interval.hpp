#pragma once
// The snapshot of the tracker's still-open interval that every report adds as active time, and
// the moment a report reads: that snapshot together with the stored rows of the same instant.
// Thread: any command thread. Locks: `snapshot_live_interval` takes `paused`, `current_interval`
// and `checkpoint` of the Database one at a time, never two at once, never `conn`;
// `read_moment` takes them under `event_lock`, then `conn`.
#include <cstdint>
#include <optional>

#include "common/guarded.hpp"

#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "db/intervals/activity_interval.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::reports {

// A copy of the open interval with the part of it not yet stored by the checkpoint.
struct LiveInterval {
  db::ActivityInterval interval;       // id none
  std::int64_t live_start_ms = 0;      // start_time + flushed seconds
  std::int64_t live_seconds = 0;       // whole seconds from live_start_ms to now, never negative
  bool already_stored = false;         // the checkpoint has written part of it as a row
  std::optional<std::int64_t> row_id;  // the row the checkpoint writes it into
};

// The open interval at `now_ms`, or none when tracking is paused, nothing is open, it starts after
// now, or (unless `uncapped`) it started more than 24 hours before now.
// REQUIRES: `conn` not held by the caller (it is the innermost lock).
[[nodiscard]] std::optional<LiveInterval> snapshot_live_interval(db::Database& db,
                                                                 std::int64_t now_ms,
                                                                 bool uncapped);

// The open interval at `now_ms` and the stored rows, as they stood at one moment: the rows are
// read under `conn`, which stays locked as long as the moment lives.
struct ReadMoment {
  // Locks `cell` and moves the live part of `open` past the seconds its stored row counts.
  ReadMoment(std::int64_t now, std::optional<LiveInterval> open, Guarded<db::Connection>& cell);

  std::int64_t now_ms = 0;
  std::optional<LiveInterval> live;
  Guarded<db::Connection>::Access conn;
};

// Reads the clock and snapshots the open interval (see `snapshot_live_interval`) under
// `event_lock`, which every writer of the open interval and of its checkpointed row holds (the
// tracker's events, the checkpoint, pausing, clearing all data), and locks `conn` before it lets
// go of it: no checkpoint, event or clear falls between the live part and the rows, so that
// nothing is counted twice or left out. An import may have extended the checkpointed row beyond
// what the checkpoint wrote: the live part then starts at the row's counted end.
// REQUIRES: neither `event_lock` nor `conn` held by the caller.
[[nodiscard]] ReadMoment read_moment(db::Database& db, bool uncapped);

// How the open interval's seconds reach a websites map: the dashboard files them under the
// website key of stored rows; the long-range reports only under a stored, non-blank domain other
// than "Browser Navigation", never under "Other Websites".
enum class LiveSiteRule { kWebsiteKey, kDomainOnly };

// Adds `seconds` of the live part to `totals` as active time, whatever its idle flag: the active
// total, its category, its application (one more session only when no row of it is stored yet)
// and its website per `rule`.
void add_live_share(db::WindowTotals& totals, const LiveInterval& live, std::int64_t seconds,
                    LiveSiteRule rule);

// The whole open interval, from its start to `now_ms`, as the switch count reads it.
[[nodiscard]] db::LivePiece live_piece(const LiveInterval& live, std::int64_t now_ms);

}  // namespace quorlane::reports
