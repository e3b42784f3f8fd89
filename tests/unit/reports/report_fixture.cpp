/*
 * Helpers behind ReportFixture: a UTC wall-time-to-milliseconds conversion, gtest printers for the
 * report records, builders of active and idle test rows, and the fixture's own methods. insert
 * writes a row through the store's locked connection. open only installs a row as the tracker's
 * open interval and sets its checkpoint, and leaves writing the matching stored row to the caller.
 */
#include "report_fixture.hpp"

#include <ctime>
#include <utility>

namespace quorlane::reports {

std::int64_t utc_ms(int y, int mo, int d, int h, int mi, int s, int ms) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC and normalizes out-of-range ones, so hour -7 on the 15th gives
  // 17:00 UTC on the 14th; the seconds are then scaled to milliseconds and ms is added.
  return static_cast<std::int64_t>(timegm(&tm)) * 1000 + ms;
}

void PrintTo(const AppStat& s, std::ostream* os) {
  *os << "{" << s.name << ", " << s.category << ", " << s.total_seconds << " s, " << s.percentage
      << "%, " << s.session_count << " sessions}";
}

void PrintTo(const CategoryStat& s, std::ostream* os) {
  *os << "{" << s.category << ", " << s.total_seconds << " s, " << s.percentage << "%, " << s.color
      << "}";
}

void PrintTo(const WebsiteStat& s, std::ostream* os) {
  *os << "{" << s.domain << ", " << s.total_seconds << " s, " << s.percentage << "%}";
}

// tz_ is declared before store_, so the zone is pinned before the store and its clock at now_ms
// are built.
ReportFixture::ReportFixture(const char* tz, std::int64_t now_ms) : tz_(tz), store_(now_ms) {}

TestRow active(std::int64_t start_ms, std::int64_t seconds, std::string app, std::string category,
               std::optional<std::string> site) {
  TestRow row = testing::span_row(start_ms, seconds, std::move(app), std::move(category));
  row.site_domain = std::move(site);
  return row;
}

TestRow idle(std::int64_t start_ms, std::int64_t seconds) {
  TestRow row = testing::span_row(start_ms, seconds, "Away / Idle", "Idle");
  row.is_idle = true;
  row.process_name = "idle";
  row.window_title = "No user input detected";
  return row;
}

std::int64_t ReportFixture::insert(const TestRow& row) {
  return testing::insert_row(*db().conn->lock(), row);
}

void ReportFixture::open(const TestRow& row, std::int64_t flushed_seconds) {
  db::ActivityInterval open;
  open.start_time = row.start_time;
  open.end_time = row.end_time;
  open.duration_seconds = row.duration_seconds;
  open.os_platform = "linux";
  open.device_name = row.device_name;
  open.process_name = row.process_name;
  open.app_name = row.app_name;
  open.window_title = row.window_title;
  open.site_domain = row.site_domain;
  open.category = row.category;
  open.window_state = "normal";
  open.end_reason = "app_switch";
  open.is_idle = row.is_idle;
  *db().current_interval->lock() = open;
  auto checkpoint = db().checkpoint->lock();
  // stored is set only for a positive flush; with 0 the checkpoint reads as having written nothing
  // of the interval.
  checkpoint->stored = flushed_seconds > 0;
  checkpoint->flushed_seconds = flushed_seconds;
}

}  // namespace quorlane::reports
