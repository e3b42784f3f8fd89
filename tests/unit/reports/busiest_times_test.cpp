#include "reports/busiest_times.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "report_fixture.hpp"

namespace quorlane::reports {
namespace {

// Asserts that the one-pass answer equals the database's grouped queries.
void expect_same_answer(ReportFixture& f, const std::string& what) {
  auto conn = f.db().conn->lock();
  const BusiestTimes fast = busiest_start_times(*conn);
  const BusiestTimes plain = busiest_start_times_by_query(*conn);
  EXPECT_EQ(fast.hour, plain.hour) << what;
  EXPECT_EQ(fast.weekday, plain.weekday) << what;
}

TEST(BusiestTimesTest, EachStartIsConvertedAsTheDatabaseConvertsIt) {
  const std::vector<std::int64_t> starts = {
      utc_ms(2026, 3, 29, 0, 59, 59),    utc_ms(2026, 3, 29, 1, 0, 0),   // Berlin forward
      utc_ms(2026, 10, 25, 0, 59, 59),   utc_ms(2026, 10, 25, 1, 0, 0),  // Berlin back
      utc_ms(2024, 3, 10, 6, 59, 59),    utc_ms(2024, 3, 10, 7, 0, 0),   // New York forward
      utc_ms(2024, 11, 3, 5, 59, 59),    utc_ms(2024, 11, 3, 6, 0, 0),   // New York back
      utc_ms(2024, 2, 29, 23, 30),       utc_ms(1971, 1, 1, 0, 0),
      utc_ms(1970, 12, 31, 23, 59, 59),  utc_ms(2037, 12, 31, 23, 59, 59),
      utc_ms(2038, 1, 1, 0, 0),          utc_ms(2100, 7, 1, 12, 0),
      utc_ms(1969, 7, 1, 12, 0),         -1'500,
      utc_ms(2024, 6, 1, 12, 0, 0, 999),
  };
  for (const char* tz : {"Europe/Berlin", "America/New_York", "Asia/Kolkata", "UTC"}) {
    ReportFixture f(tz);
    for (const std::int64_t start : starts) {
      f.store().exec("DELETE FROM activity_intervals");
      f.insert(active(start, 60, "App", "Other"));
      f.insert(idle(start + 7'200'000, 600));  // idle rows never count
      expect_same_answer(f, std::string(tz) + " " + std::to_string(start));
    }
  }
}

TEST(BusiestTimesTest, ManyRowsOverSeveralYearsSumAsTheQueriesDo) {
  ReportFixture f("Europe/Berlin");
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> when(utc_ms(2022, 1, 1, 0, 0),
                                                   utc_ms(2026, 1, 1, 0, 0));
  std::uniform_int_distribution<std::int64_t> seconds(1, 5000);
  for (int i = 0; i < 400; ++i) f.insert(active(when(random), seconds(random), "App", "Other"));
  f.insert(active(utc_ms(1960, 1, 1, 0, 0), 90, "App", "Other"));
  expect_same_answer(f, "random rows");
}

TEST(BusiestTimesTest, NothingActiveGivesNoAnswerAndZeroSecondsStillGroup) {
  ReportFixture f("UTC");
  {
    auto conn = f.db().conn->lock();
    const BusiestTimes none = busiest_start_times(*conn);
    EXPECT_FALSE(none.hour.has_value());
    EXPECT_FALSE(none.weekday.has_value());
  }
  f.insert(active(utc_ms(2024, 1, 13, 22, 0), 0, "App", "Other"));  // a Saturday
  auto conn = f.db().conn->lock();
  const BusiestTimes zero = busiest_start_times(*conn);
  EXPECT_EQ(zero.hour, 22u);
  EXPECT_EQ(zero.weekday, 6u);
}

TEST(BusiestTimesTest, ValuesThatAreNotIntegersGoThroughTheQueries) {
  ReportFixture f("UTC");
  f.insert(active(utc_ms(2024, 1, 13, 22, 0), 60, "App", "Other"));
  f.store().exec(
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, category) VALUES (1705186800000, 1705186900000, 100.5, 'p', 'a', "
      "'t', 'c')");  // 2024-01-13T23:00Z, a real number of seconds
  expect_same_answer(f, "real duration");
  auto conn = f.db().conn->lock();
  EXPECT_EQ(busiest_start_times(*conn).hour, 23u);
}

}  // namespace
}  // namespace quorlane::reports
