#pragma once
// The busiest local start hour and weekday of all stored active time, as the lifetime overview
// shows them: the stored non-idle rows grouped by the local hour (or weekday) of their start,
// summing their stored duration_seconds, the database's local-time conversion deciding.
// Each function's error is SQLite's text when one of its queries cannot be prepared or fails
// while running. Thread: any command thread. REQUIRES: the caller holds the connection lock.
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::reports {

struct BusiestTimes {
  std::optional<std::uint32_t> hour;     // 0..23; none when nothing counts
  std::optional<std::uint32_t> weekday;  // 0 Sunday .. 6 Saturday; none likewise
};

// The same answer as grouping every active row by
// strftime('%H' / '%w', datetime(start_time/1000, 'unixepoch', 'localtime')) and taking the
// group with the largest sum (the smallest hour or weekday among equal sums). Rows starting in
// 1971..2037, where the database converts with the zone's offset at that instant, are summed in
// one pass with the offsets looked up once per clock change; rows outside those years, and any
// value that is not an integer, go through the database's own conversion.
[[nodiscard]] Result<BusiestTimes> busiest_start_times(db::Connection& conn);

// The same answer from the start-hour rows of the cached days before local date `today`
// ("%Y-%m-%d") and the active rows no such day covers (today's, those of days not cached or
// marked as read directly, and any outside the days), converted by the database. Where the
// cached days cannot be trusted, the answer of `busiest_start_times`.
[[nodiscard]] Result<BusiestTimes> busiest_start_times_cached(db::Connection& conn,
                                                              std::string_view today);

// The plain form of the above: the two grouped queries, each over every active row.
[[nodiscard]] Result<BusiestTimes> busiest_start_times_by_query(db::Connection& conn);

}  // namespace quorlane::reports
