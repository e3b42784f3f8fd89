#include "report_fixture.hpp"

#include <ctime>
#include <stdexcept>

namespace quorlane::reports {

std::int64_t utc_ms(int y, int mo, int d, int h, int mi, int s, int ms) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return static_cast<std::int64_t>(timegm(&tm)) * 1000 + ms;
}

ReportFixture::ReportFixture(const char* tz, std::int64_t now_ms) : tz_(tz), store_(now_ms) {}

std::int64_t ReportFixture::insert(const Row& row) {
  auto conn = db().conn->lock();
  auto stmt = conn->prepare(
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, device_name, "
      "process_name, app_name, window_title, site_domain, category, is_idle) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  if (!stmt) throw std::runtime_error(stmt.error());
  stmt->bind(1, row.start_time)
      .bind(2, row.end_time)
      .bind(3, row.duration_seconds)
      .bind(4, std::string_view(row.device_name))
      .bind(5, std::string_view(row.process_name))
      .bind(6, std::string_view(row.app_name))
      .bind(7, std::string_view(row.window_title))
      .bind(8, row.site_domain)
      .bind(9, std::string_view(row.category))
      .bind(10, static_cast<std::int64_t>(row.is_idle ? 1 : 0));
  if (auto done = stmt->run(); !done) throw std::runtime_error(done.error());
  return conn->last_insert_rowid();
}

void ReportFixture::open(const Row& row, std::int64_t flushed_seconds) {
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
  checkpoint->stored = flushed_seconds > 0;
  checkpoint->flushed_seconds = flushed_seconds;
}

}  // namespace quorlane::reports
