#pragma once
// The two interval lists of the page: the day timeline (a window's rows in time order, clipped,
// neighbouring pieces of one activity joined, the open interval's live part at the end) and the
// recent activities (newest rows first, joined by their own rule, the open interval in front).
// Thread: any command thread. Locks: the rows and the open interval are read at one moment (see
// `read_moment` in reports/live_interval.hpp): `event_lock` for the open-interval snapshot, then
// `conn` for the rows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"
#include "db/intervals/activity_interval.hpp"
#include "reports/live_interval.hpp"

namespace quorlane::db {
class Connection;
struct Database;
}  // namespace quorlane::db

namespace quorlane::reports {

// The intervals of [start_ms, end_ms) for `device` (every device when none), at most `limit`
// stored rows read before joining. Each row is corrected and clipped to the window; rows counting
// under 1 s are dropped. A row joins the previous entry when it is of the same device,
// application and idle state (and site, for browsers) and starts within 5 s of that entry's end.
// The live part (id 0) joins the last entry or follows it. Error: SQLite's text when the query
// cannot be prepared or fails while running. REQUIRES: `conn` not held by the caller.
[[nodiscard]] Result<std::vector<db::ActivityInterval>> query_day_timeline(
    db::Database& db, std::int64_t start_ms, std::int64_t end_ms, std::uint32_t limit,
    const std::optional<std::string>& device);

// The same list with the number of its entries that came from stored rows: the live part joins
// the last of them or follows them, so every stored entry but the last is the same in the list
// as without the live part.
struct DayTimeline {
  std::vector<db::ActivityInterval> entries;
  std::size_t stored_entries = 0;
  // The change key of the settled entries when it is already known (see timeline_change.hpp);
  // empty when not.
  std::string settled_key;
};
[[nodiscard]] Result<DayTimeline> query_day_timeline_parts(
    db::Database& db, std::int64_t start_ms, std::int64_t end_ms, std::uint32_t limit,
    const std::optional<std::string>& device);

// The two halves of that list. The entries from stored rows, read on a connection the caller
// holds; then the live part of the same moment, added to `day` (whose entries are all stored).
[[nodiscard]] Result<std::vector<db::ActivityInterval>> read_timeline_rows(
    db::Connection& conn, std::int64_t start_ms, std::int64_t end_ms, std::uint32_t limit,
    const std::optional<std::string>& device);
void add_live_part(const ReadMoment& moment, DayTimeline& day, std::int64_t start_ms,
                   std::int64_t end_ms, const std::optional<std::string>& device);

// The newest `limit` stored rows of every device, as stored, joined newest first: a row joins
// the previous (newer) entry when it is of the same application and idle state (and site, for
// browsers) and ends within 5 s of that entry's start; the entry then starts at the row's start
// and shows the row's title. The open interval, however old, joins the newest entry or goes in
// front (id 0). Error: SQLite's text when the query cannot be prepared or fails while running.
// REQUIRES: `conn` not held by the caller.
[[nodiscard]] Result<std::vector<db::ActivityInterval>> query_recent_activities(
    db::Database& db, std::uint32_t limit);

}  // namespace quorlane::reports
