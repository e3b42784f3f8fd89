#pragma once
// A real store for the report suites: a database in a temporary folder, a fixed clock, a pinned
// time zone, and helpers that store rows and set the tracker's open interval.
#include <cstdint>
#include <optional>
#include <string>

#include "db/activity_interval.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::reports {

// One stored row; the fields a report reads, the rest defaulted.
struct Row {
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t duration_seconds = 0;
  std::string app_name = "App";
  std::optional<std::string> site_domain = std::nullopt;
  std::string category = "Other";
  bool is_idle = false;
  std::string device_name = "desk";
  std::string window_title = "title";
  std::string process_name = "app.exe";
};

// UTC epoch milliseconds of a UTC wall time.
std::int64_t utc_ms(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0);

class ReportFixture {
 public:
  explicit ReportFixture(const char* tz = "UTC", std::int64_t now_ms = 0);

  db::Database& db() { return store_.db(); }
  FixedClock& clock() { return store_.clock(); }
  testing::TestDatabase& store() { return store_; }

  // Stores a row and returns its id.
  std::int64_t insert(const Row& row);
  // Makes `row` the tracker's open interval; with flushed seconds > 0 the checkpoint has stored
  // that much of it (the caller inserts the row it wrote).
  void open(const Row& row, std::int64_t flushed_seconds = 0);
  void pause() { *db().paused->lock() = true; }

 private:
  testing::ScopedTimeZone tz_;
  testing::TestDatabase store_;
};

}  // namespace quorlane::reports
