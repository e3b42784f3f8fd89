/*
 * Checks read_cached_start_hours against two plain SQL queries over daily_summary_cache and
 * daily_hour_cache. The first query lists the day windows of dates before the given one. The
 * second sums active seconds per hour and weekday, over hour rows whose date also has a past
 * summary row. Each case seeds a fresh store with three days and adds its own rows. The reader
 * must give an inner value exactly when both reference queries succeed, and when it does, it must
 * give the same windows and cells. Dates with a NULL hour row are left out of both sides.
 */
#include "db/daily/daily_cache_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "db/sqlite/row_reader.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

using Window = std::pair<std::int64_t, std::int64_t>;
using Cell = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

// What the grouped queries over the two tables answer: the reader must give the same.
struct Expected {
  std::optional<std::vector<Window>> windows;
  std::optional<std::vector<Cell>> cells;
};

// Returns every row once step reports no more. It returns nullopt if the prepare fails, a step
// fails, or the RowReader is not ok after a row. The last case is how stored values such as 1.5 or
// 'seven' make the reference side unreadable.
template <typename T, typename Read>
std::optional<std::vector<T>> query_all(Connection& conn, const std::string& sql, Read read) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::nullopt;
  std::vector<T> rows;
  for (auto more = stmt->step(); more; more = stmt->step()) {
    if (!*more) return rows;
    RowReader r(*stmt);
    T row = read(r);
    if (!r.ok()) return std::nullopt;
    rows.push_back(row);
  }
  return std::nullopt;
}

Expected grouped_queries(Connection& conn, const std::string& date) {
  // The date strings are YYYY-MM-DD, so a string comparison orders them as dates, and today's
  // 2024-01-12 rows drop out.
  const std::string before = "date_str < '" + date + "'";
  // Dates that have an hour row with NULL seconds are the days marked as read directly, and both
  // queries skip every row of those dates.
  const std::string marked = "(SELECT date_str FROM daily_hour_cache WHERE active_seconds IS NULL)";
  Expected e;
  e.windows = query_all<Window>(conn,
                                "SELECT start_ms, end_ms FROM daily_summary_cache WHERE " + before +
                                    " AND date_str NOT IN " + marked + " ORDER BY date_str",
                                [](RowReader& r) {
                                  return Window{r.i64(0), r.i64(1)};
                                });
  // Hour rows count only for dates that also have a past summary row, so orphan hour rows change
  // nothing. SQLite's SUM fails on integer overflow, so a single cell past the 64-bit range makes
  // this query return nullopt.
  e.cells = query_all<Cell>(
      conn,
      "SELECT hour, weekday, SUM(active_seconds) FROM daily_hour_cache WHERE " + before +
          " AND active_seconds IS NOT NULL AND date_str IN (SELECT date_str FROM "
          "daily_summary_cache WHERE " +
          before + ") AND date_str NOT IN " + marked + " GROUP BY hour, weekday",
      [](RowReader& r) {
        return Cell{r.i64(0), r.i64(1), r.i64(2)};
      });
  return e;
}

// end_ms is the start plus 86'399'999, the last millisecond of a 24-hour day.
void add_day(testing::TestDatabase& store, const std::string& date, std::int64_t start_ms) {
  store.exec(
      "INSERT INTO daily_summary_cache (date_str, start_ms, end_ms, active_seconds, "
      "idle_seconds, categories_json, longest_core_streak_seconds, day_type, focus_score) "
      "VALUES ('" +
      date + "', " + std::to_string(start_ms) + ", " + std::to_string(start_ms + 86'399'999) +
      ", 60, 0, '{}', 0, 'Light Day', 0)");
}

void add_hour(testing::TestDatabase& store, const std::string& date, const std::string& hour,
              const std::string& weekday, const std::string& seconds) {
  // The values are pasted in unquoted, so a case can store NULL, a real or a quoted text.
  store.exec("INSERT INTO daily_hour_cache (date_str, hour, weekday, active_seconds) VALUES ('" +
             date + "', " + hour + ", " + weekday + ", " + seconds + ")");
}

// Three days with hours, one of them today, plus whatever the case adds.
TEST(DailyCacheReaderTest, StartHoursMatchTheGroupedQueries) {
  // readable says whether both the reader and the reference queries must produce a value.
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> hours;  // date, hour, weekday, seconds
    std::vector<std::string> days;                // extra summary rows
    bool readable;
  };
  // The two overflow cases differ only in hour. Two rows of 9223372036854775000 in one cell
  // overflow the sum, but the same rows in hours 3 and 4 stay as two cells that each fit.
  const std::vector<Case> cases = {
      {"plain days", {}, {}, true},
      {"hour rows of a date without a summary row", {{"2024-01-09", "5", "2", "999"}}, {}, true},
      {"a summary row without hour rows", {}, {"2024-01-09"}, true},
      {"a day marked as read directly keeps its odd rows out",
       {{"2024-01-11", "7", "4", "NULL"}, {"2024-01-11", "8", "4", "'x'"}},
       {},
       true},
      {"a counted row of real seconds", {{"2024-01-11", "7", "4", "1.5"}}, {}, false},
      {"a counted hour that is text", {{"2024-01-11", "'seven'", "4", "5"}}, {}, false},
      {"an hour no clock shows is summed as stored", {{"2024-01-11", "30", "9", "5"}}, {}, true},
      {"a cell leaving the 64-bit range",
       {{"2024-01-10", "3", "3", "9223372036854775000"},
        {"2024-01-11", "3", "3", "9223372036854775000"}},
       {},
       false},
      {"two cells that only together leave it",
       {{"2024-01-10", "3", "3", "9223372036854775000"},
        {"2024-01-11", "4", "3", "9223372036854775000"}},
       {},
       true},
  };
  for (const Case& c : cases) {
    testing::TestDatabase store(0);
    add_day(store, "2024-01-10", 1'704'841'200'000);
    add_day(store, "2024-01-11", 1'704'927'600'000);
    add_day(store, "2024-01-12", 1'705'014'000'000);
    add_hour(store, "2024-01-10", "9", "3", "600");
    add_hour(store, "2024-01-10", "14", "3", "1200");
    add_hour(store, "2024-01-11", "9", "4", "300");
    add_hour(store, "2024-01-12", "9", "5", "5000");  // today: not counted
    // Every extra summary row gets the start of 2024-01-09.
    for (const auto& day : c.days) add_day(store, day, 1'704'754'800'000);
    for (const auto& h : c.hours) add_hour(store, h[0], h[1], h[2], h[3]);

    auto conn = store.db().conn->lock();
    const Expected expected = grouped_queries(*conn, "2024-01-12");
    const auto result = read_cached_start_hours(*conn, "2024-01-12");
    // The outer result must succeed in every case; only the inner optional follows c.readable.
    ASSERT_TRUE(result) << result.error();
    const auto& read = *result;
    ASSERT_EQ(read.has_value(), c.readable) << c.what;
    ASSERT_EQ(expected.windows.has_value() && expected.cells.has_value(), c.readable) << c.what;
    if (!read) continue;
    std::vector<Window> windows;
    for (const auto& w : read->windows) windows.emplace_back(w.start_ms, w.end_ms);
    std::vector<Cell> cells;
    for (const auto& cell : read->cells) cells.emplace_back(cell.hour, cell.weekday, cell.seconds);
    // Comparison is by sequence, so the reader must list windows in date order, as the ORDER BY
    // date_str does.
    EXPECT_EQ(windows, *expected.windows) << c.what;
    EXPECT_EQ(cells, *expected.cells) << c.what;
  }
}

}  // namespace
}  // namespace quorlane::db
