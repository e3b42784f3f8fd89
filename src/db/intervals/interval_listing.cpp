/*
 * Walks activity_intervals in start order through one prepared statement. Each row is mapped to a
 * record and passed to the caller's visitor, and the walk stops when the visitor answers false.
 */
#include "db/intervals/interval_listing.hpp"

#include <string>
#include <utility>

#include "db/intervals/interval_row.hpp"
#include "db/sqlite/row_reader.hpp"

namespace quorlane::db {

Result<std::uint64_t> for_each_interval_by_start(
    Connection& conn, std::optional<IntervalWindow> window,
    const std::function<bool(const ActivityInterval&)>& visit) {
  const std::string select = "SELECT " + std::string(kIntervalColumns) + " FROM activity_intervals";
  // The window needs the start and the end both inside it, so a row that crosses either bound is
  // left out.
  auto stmt = window ? conn.prepare(select +
                                    " WHERE start_time >= ?1 AND end_time <= ?2"
                                    " ORDER BY start_time ASC")
                     : conn.prepare(select + " ORDER BY start_time ASC");
  if (!stmt) return fail(stmt.error());
  if (window) stmt->bind(1, window->start_ms).bind(2, window->end_ms);
  std::uint64_t visited = 0;
  auto walked = for_each_row(*stmt, [&](const Statement& row) {
    const auto interval = map_interval_row(row);
    // A row that cannot be mapped is passed over and not counted.
    if (!interval) return true;
    ++visited;
    // The row the visitor stops at is counted among those visited.
    return visit(*interval);
  });
  if (!walked) return fail(std::move(walked.error()));
  return visited;
}

}  // namespace quorlane::db
