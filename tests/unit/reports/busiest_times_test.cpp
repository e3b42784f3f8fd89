/*
 * Checks that three ways of finding the hour of day and the weekday on which the most active
 * seconds start give one answer. busiest_start_times scans the rows in one pass,
 * busiest_start_times_by_query uses grouped database queries, and busiest_start_times_cached sums
 * the per-day hour rows that db::fill_missing_daily_caches writes. Each ReportFixture fixes a time
 * zone and often a clock, and the tests insert active and idle rows. The answers are compared
 * across clock changes, odd stored values, rows that grow after their day was cached, and cleared
 * data.
 */
#include "reports/busiest_times.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "db/daily/daily_cache.hpp"
#include "db/intervals/recorded_data.hpp"
#include "report_fixture.hpp"
#include "reports/lifetime_overview.hpp"

namespace quorlane::reports {
namespace {

// Asserts that the one-pass answer equals the database's grouped queries.
void expect_same_answer(ReportFixture& f, const std::string& what) {
  // Both answers are read under one lock of the connection.
  auto conn = f.db().conn->lock();
  const BusiestTimes fast = busiest_start_times(*conn).value();
  const BusiestTimes plain = busiest_start_times_by_query(*conn).value();
  EXPECT_EQ(fast.hour, plain.hour) << what;
  EXPECT_EQ(fast.weekday, plain.weekday) << what;
}

TEST(BusiestTimesTest, EachStartIsConvertedAsTheDatabaseConvertsIt) {
  // These are pairs one second apart on each side of a clock change, plus a leap day and instants
  // around the epoch and the years 1971, 2038 and 2100. There is also a start before the epoch and
  // one with a millisecond part.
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
  // Asia/Kolkata adds a half-hour offset and UTC a zone without clock changes.
  for (const char* tz : {"Europe/Berlin", "America/New_York", "Asia/Kolkata", "UTC"}) {
    ReportFixture f(tz);
    for (const std::int64_t start : starts) {
      // The table is emptied for each start so the answer rests on that one row alone.
      f.store().exec("DELETE FROM activity_intervals");
      f.insert(active(start, 60, "App", "Other"));
      // The idle row lies two hours later and holds 600 s against the active row's 60 s, so
      // counting idle rows would move the hour.
      f.insert(idle(start + 7'200'000, 600));  // idle rows never count
      expect_same_answer(f, std::string(tz) + " " + std::to_string(start));
    }
  }
}

TEST(BusiestTimesTest, ManyRowsOverSeveralYearsSumAsTheQueriesDo) {
  ReportFixture f("Europe/Berlin");
  // A fixed seed keeps the 400 rows the same on every run; the extra 1960 row adds a start before
  // the epoch.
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
    const BusiestTimes none = busiest_start_times(*conn).value();
    EXPECT_FALSE(none.hour.has_value());
    EXPECT_FALSE(none.weekday.has_value());
  }
  // 2024-01-13 is a Saturday, reported as weekday 6; a row of 0 s still yields an hour and a
  // weekday, unlike the empty table above.
  f.insert(active(utc_ms(2024, 1, 13, 22, 0), 0, "App", "Other"));  // a Saturday
  auto conn = f.db().conn->lock();
  const BusiestTimes zero = busiest_start_times(*conn).value();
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
  // The 100.5 s at 23:00 outweigh the 60 s at 22:00, so the row is counted although its seconds
  // are not an integer.
  EXPECT_EQ(busiest_start_times(*conn).value().hour, 23u);
}

// Fills the caches of every past day, then asserts that the answer from the cached days' start
// hours equals the answer of the row scan and of the grouped queries.
void expect_cached_answer(ReportFixture& f, const std::string& what) {
  ASSERT_TRUE(db::fill_missing_daily_caches(*f.db().conn, f.clock())) << what;
  auto conn = f.db().conn->lock();
  // Today's local date, from the fixture's zone and clock, is passed to the cached answer, since
  // the caches were filled only for past days.
  const std::string today = db::local_date_text(f.clock().now_ms());
  const BusiestTimes cached = busiest_start_times_cached(*conn, today).value();
  const BusiestTimes scan = busiest_start_times(*conn).value();
  const BusiestTimes plain = busiest_start_times_by_query(*conn).value();
  EXPECT_EQ(cached.hour, scan.hour) << what;
  EXPECT_EQ(cached.weekday, scan.weekday) << what;
  EXPECT_EQ(cached.hour, plain.hour) << what;
  EXPECT_EQ(cached.weekday, plain.weekday) << what;
}

// extra is appended to the SQL as it stands, such as a WHERE clause.
std::int64_t hour_rows(ReportFixture& f, const std::string& extra = "") {
  return f.store().query_int("SELECT COUNT(*) FROM daily_hour_cache" + extra);
}

// Rows over the spring and autumn clock changes of 2024 (Europe and North America), rows that
// cross midnight, idle rows, and rows of today; in zones with and without clock changes and one
// whose clocks skip midnight.
TEST(BusiestTimesTest, CachedDaysGiveTheAnswerOfTheRowScan) {
  // The clock is fixed so that today and the past days are the same on every run.
  const std::int64_t now = utc_ms(2024, 11, 12, 15, 0);
  for (const char* tz :
       {"Europe/Berlin", "America/New_York", "Asia/Kolkata", "UTC", "America/Havana"}) {
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
      ReportFixture f(tz, now);
      std::mt19937_64 random(seed);
      std::uniform_int_distribution<std::int64_t> near_change(std::int64_t{-3} * 86'400'000,
                                                              std::int64_t{3} * 86'400'000);
      std::uniform_int_distribution<std::int64_t> seconds(1, 9000);
      std::uniform_int_distribution<int> kind(0, 9);
      // These are the 2024 spring and autumn clock changes of North America and Europe, an instant
      // the day before now, and one an hour before now, which yields rows of today. Rows fall
      // within three days either side of each.
      for (const std::int64_t change :
           {utc_ms(2024, 3, 10, 7, 0), utc_ms(2024, 3, 31, 1, 0), utc_ms(2024, 10, 27, 1, 0),
            utc_ms(2024, 11, 3, 6, 0), utc_ms(2024, 11, 11, 12, 0), now - 3'600'000}) {
        for (int i = 0; i < 40; ++i) {
          // Starts are kept at least a minute before now.
          const std::int64_t start = std::min(change + near_change(random), now - 60'000);
          // One kind in ten is idle, and one in ten is active with four times the seconds (up to
          // 36000 s), long enough to cross midnight.
          const int k = kind(random);
          if (k == 0) {
            f.insert(idle(start, seconds(random)));
          } else {
            f.insert(active(start, seconds(random) * (k == 1 ? 4 : 1), "App", "Other"));
          }
        }
      }
      expect_cached_answer(f, std::string(tz) + " seed " + std::to_string(seed));
      // At least one hour row was written, so the cached answer really read the table.
      EXPECT_GT(hour_rows(f), 0) << tz;
    }
  }
}

TEST(BusiestTimesTest, OverviewReadsTheSameGoldenHoursAsTheRowScan) {
  ReportFixture f("Europe/Berlin", utc_ms(2024, 4, 3, 12, 0));
  // At UTC+1 this row starts at 23:50 on Saturday 30 March and runs 7200 s over midnight. The next
  // starts at 01:30 on Sunday and the Slack row at 10:00 after the clocks went forward. Start
  // hours then sum to 7200 s for hour 23, 3000 for hour 1 and 1800 for hour 10, so 23 wins, and
  // Saturday's 7200 s beat Sunday's 4800.
  f.insert(active(utc_ms(2024, 3, 30, 22, 50), 7200, "VS Code", "Core Work"));  // 23:50, crosses
  f.insert(active(utc_ms(2024, 3, 31, 0, 30), 3000, "VS Code", "Core Work"));   // clocks go forward
  f.insert(active(utc_ms(2024, 3, 31, 8, 0), 1800, "Slack", "Communication"));
  f.insert(idle(utc_ms(2024, 4, 1, 20, 0), 50'000));                        // idle never counts
  f.insert(active(utc_ms(2024, 4, 3, 9, 0), 600, "VS Code", "Core Work"));  // today
  const LifetimeOverview o = build_lifetime_overview(f.db()).value();
  ASSERT_EQ(busiest_start_times(*f.db().conn->lock()).value().hour, 23u);
  EXPECT_EQ(o.golden_focus_hour_start, 23u);
  EXPECT_EQ(o.golden_focus_hour_end, 23u);
  EXPECT_EQ(o.peak_day_of_week, "Saturday");
  // Only 30 and 31 March get hour rows: 1 April has only idle time and today is not cached.
  EXPECT_EQ(f.store().query_int("SELECT COUNT(DISTINCT date_str) FROM daily_hour_cache"), 2);
  // The overview reads the stored hours, not the rows: a changed hour row shows.
  f.store().exec("UPDATE daily_hour_cache SET active_seconds = 90000 WHERE hour = 1");
  EXPECT_EQ(build_lifetime_overview(f.db()).value().golden_focus_hour_start, 1u);
}

// The open interval of the evening before keeps growing after its day was cached: the day is
// built again instead of keeping the seconds it had.
TEST(BusiestTimesTest, RowWrittenAfterItsDayWasCachedIsCountedAfresh) {
  // The clock stands ten minutes after midnight, so 2024-01-17 is already a past day and gets
  // cached.
  ReportFixture f("UTC", utc_ms(2024, 1, 18, 0, 10));
  f.insert(active(utc_ms(2024, 1, 16, 9, 0), 3000, "Slack", "Communication"));
  const std::int64_t late = f.insert(active(utc_ms(2024, 1, 17, 23, 50), 60, "VS Code", "Other"));
  expect_cached_answer(f, "before the row grows");
  {
    auto conn = f.db().conn->lock();
    // Before the row grows, the 3000 s starting at 09:00 beat the 60 s starting at 23:50.
    EXPECT_EQ(busiest_start_times_cached(*conn, "2024-01-18").value().hour, 9u);
  }
  f.store().exec(
      "UPDATE activity_intervals SET end_time = end_time + 3600000, "
      "duration_seconds = duration_seconds + 3600 WHERE id = " +
      std::to_string(late));
  // The update alone removes the cached hour and summary rows of the row's day, before any refill.
  EXPECT_EQ(hour_rows(f, " WHERE date_str = '2024-01-17'"), 0);
  EXPECT_EQ(
      f.store().query_int("SELECT COUNT(*) FROM daily_summary_cache WHERE date_str = '2024-01-17'"),
      0);
  expect_cached_answer(f, "after the row grew");
  auto conn = f.db().conn->lock();
  // Grown to 3660 s, the late row now beats the 3000 s at 09:00.
  EXPECT_EQ(busiest_start_times_cached(*conn, "2024-01-18").value().hour, 23u);
}

TEST(BusiestTimesTest, DaysTheTableCannotSumAreReadDirectly) {
  struct Case {
    const char* what;
    const char* values;  // start_time, end_time, duration_seconds of an extra active row
  };
  // Each case stores a row whose day cannot be summed into hour rows; the cached answer must still
  // match the scan and the queries.
  for (const Case c : {Case{"real seconds", "1705186800000, 1705186900000, 100.5"},
                       Case{"real start", "1705186800000.5, 1705186900000, 100"},
                       Case{"text start", "'soon', 1705186900000, 100"},
                       Case{"before 1971", "-1500, 100000, 5000"}}) {
    ReportFixture f("Europe/Berlin", utc_ms(2024, 1, 20, 12, 0));
    f.insert(active(utc_ms(2024, 1, 13, 10, 0), 60, "App", "Other"));
    f.insert(active(utc_ms(2024, 1, 14, 7, 0), 90, "App", "Other"));
    f.store().exec(
        std::string("INSERT INTO activity_intervals (start_time, end_time, duration_seconds, "
                    "process_name, app_name, window_title, category) VALUES (") +
        c.values + ", 'p', 'a', 't', 'c')");
    expect_cached_answer(f, c.what);
  }
}

TEST(BusiestTimesTest, ClearingTheDataEmptiesTheHourRows) {
  ReportFixture f("UTC", utc_ms(2024, 1, 20, 12, 0));
  f.insert(active(utc_ms(2024, 1, 13, 10, 0), 60, "App", "Other"));
  ASSERT_TRUE(db::fill_missing_daily_caches(*f.db().conn, f.clock()));
  // The single 60 s row gives one hour row on its past day.
  ASSERT_EQ(hour_rows(f), 1);
  ASSERT_TRUE(db::clear_recorded_data(f.db()));
  EXPECT_EQ(hour_rows(f), 0);
  auto conn = f.db().conn->lock();
  const BusiestTimes none = busiest_start_times_cached(*conn, "2024-01-20").value();
  EXPECT_FALSE(none.hour.has_value());
  EXPECT_FALSE(none.weekday.has_value());
}

}  // namespace
}  // namespace quorlane::reports
