#pragma once
// A real store for the report suites: a database in a temporary folder, a fixed clock, a pinned
// time zone, and helpers that store rows and set the tracker's open interval.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "db/intervals/activity_interval.hpp"
#include "reports/report_records.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::reports {

using testing::TestRow;

// Readable failure messages for the report records.
void PrintTo(const AppStat& s, std::ostream* os);
void PrintTo(const CategoryStat& s, std::ostream* os);
void PrintTo(const WebsiteStat& s, std::ostream* os);

// An active row of `seconds` seconds whose span equals its seconds.
TestRow active(std::int64_t start_ms, std::int64_t seconds, std::string app, std::string category,
               std::optional<std::string> site = std::nullopt);
// An idle row ("Away / Idle", category "Idle") of `seconds` seconds.
TestRow idle(std::int64_t start_ms, std::int64_t seconds);

// UTC epoch milliseconds of a UTC wall time.
std::int64_t utc_ms(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0);

class ReportFixture {
 public:
  explicit ReportFixture(const char* tz = "UTC", std::int64_t now_ms = 0);

  db::Database& db() { return store_.db(); }
  FixedClock& clock() { return store_.clock(); }
  testing::TestDatabase& store() { return store_; }

  // Stores a row and returns its id.
  std::int64_t insert(const TestRow& row);
  // Makes `row` the tracker's open interval; with flushed seconds > 0 the checkpoint has stored
  // that much of it (the caller inserts the row it wrote).
  void open(const TestRow& row, std::int64_t flushed_seconds = 0);
  void pause() { *db().paused->lock() = true; }

 private:
  testing::ScopedTimeZone tz_;
  testing::TestDatabase store_;
};

}  // namespace quorlane::reports
