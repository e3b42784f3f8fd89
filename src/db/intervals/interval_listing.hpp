#pragma once
// Reading every stored interval, or those lying wholly inside a time window, in start order: what
// a backup export writes. Rows are handed over one at a time, so that a caller can write them out
// without holding the whole table in memory as records.
// Thread: any; the caller holds the `conn` lock for the whole walk.
#include <cstdint>
#include <functional>
#include <optional>

#include "common/result.hpp"
#include "db/intervals/activity_interval.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Both bounds in UTC epoch milliseconds, inclusive.
struct IntervalWindow {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

// Calls `visit` with each stored interval in ascending start_time (equal starts in no defined
// order): all rows, or with `window` those whose start_time >= start_ms and end_time <= end_ms,
// until `visit` answers false. Rows are mapped by `map_interval_row`; a row that cannot be mapped
// is left out and the walk goes on. Answers the number of rows visited; the error is SQLite's text
// when the query cannot be prepared or fails while running (the rows visited before it are then not
// all of them). REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] Result<std::uint64_t> for_each_interval_by_start(
    Connection& conn, std::optional<IntervalWindow> window,
    const std::function<bool(const ActivityInterval&)>& visit);

}  // namespace quorlane::db
