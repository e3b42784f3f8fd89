/*
 * Builds test activity rows and intervals with fixed defaults. It writes TestRow values into
 * activity_intervals through one prepared statement with bound parameters. Failures are reported
 * as non-fatal test failures, so the calling test goes on.
 */
#include "support/interval_rows.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace quorlane::testing {

TestRow span_row(std::int64_t start_ms, std::int64_t seconds, std::string app_name,
                 std::string category) {
  TestRow row;
  row.start_time = start_ms;
  // The end follows from the seconds, e.g. start 1000 and 5 seconds give end 6000, so span and
  // counted time agree.
  row.end_time = start_ms + seconds * 1000;
  row.duration_seconds = seconds;
  row.app_name = std::move(app_name);
  row.category = std::move(category);
  return row;
}

db::ActivityInterval record(std::string app, std::int64_t start_ms, std::int64_t end_ms,
                            std::int64_t seconds) {
  db::ActivityInterval r;
  r.start_time = start_ms;
  r.end_time = end_ms;
  r.duration_seconds = seconds;
  r.os_platform = "linux";
  r.device_name = "pc";
  // Built before `app` is moved into app_name below; swapping the two lines would read a
  // moved-from string.
  r.process_name = app + "-bin";
  r.app_name = std::move(app);
  r.window_title = "title";
  r.category = "Core Work";
  r.window_state = "normal";
  r.end_reason = "app_switch";
  return r;
}

std::int64_t insert_row(db::Connection& conn, const TestRow& row) {
  constexpr std::string_view kInsert =
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, device_name, "
      "process_name, app_name, window_title, site_domain, category, is_idle, os_platform) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
  auto stmt = conn.prepare(kInsert);
  EXPECT_TRUE(stmt.has_value()) << stmt.error();
  // Returns 0 when preparing fails, after the test failure has been recorded.
  if (!stmt) return 0;
  // Parameter numbers follow the column order in kInsert; is_idle is stored as 0 or 1.
  stmt->bind(1, row.start_time)
      .bind(2, row.end_time)
      .bind(3, row.duration_seconds)
      .bind(4, std::string_view(row.device_name))
      .bind(5, std::string_view(row.process_name))
      .bind(6, std::string_view(row.app_name))
      .bind(7, std::string_view(row.window_title))
      .bind(8, row.site_domain)
      .bind(9, std::string_view(row.category))
      .bind(10, std::int64_t{row.is_idle ? 1 : 0})
      .bind(11, std::string_view(row.os_platform));
  auto done = stmt->run();
  EXPECT_TRUE(done.has_value()) << done.error();
  // The id is read from the connection after the run, as the last row it inserted.
  return sqlite3_last_insert_rowid(conn.handle());
}

}  // namespace quorlane::testing
