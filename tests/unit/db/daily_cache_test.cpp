/*
 * Tests the daily caches built from activity_intervals. fill_missing_daily_caches writes the
 * summary, app, web and hour rows of each past local day that has counted seconds,
 * rebuild_daily_cache replaces one given day, and clear_daily_cache_day and clear_daily_caches
 * remove the cached rows. The fixture fixes the zone to Europe/Berlin and the clock to noon on
 * 2026-03-12, so the 12th is today and is never cached. Helper readers load the stored rows back
 * into maps and structs for comparison. The cases cover hand-worked figures, idle-only days, rows
 * crossing midnight, stretched spans, short or midnight-less local days and the discovery of days.
 */
#include "db/daily/daily_cache.hpp"
#include "db/daily/cached_day_rows.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "support/interval_rows.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::db {
namespace {

using testing::insert_row;
using testing::span_row;
using testing::TestRow;

// One second in milliseconds; every time in these tests is milliseconds since the epoch.
constexpr std::int64_t kS = 1000;
// Europe/Berlin, 2026-03-10 (UTC+1 all day) and its neighbours.
constexpr std::int64_t kMar9Start = 1'773'010'800'000;
constexpr std::int64_t kMar10Start = 1'773'097'200'000;
constexpr std::int64_t kMar10End = 1'773'183'599'999;
// The fixture clock: with it the 12th is today, so only the 9th to the 11th can be cached.
constexpr std::int64_t kMar12Noon = 1'773'313'200'000;

// Local time of 2026-03-10 in Berlin; negative or past 24 h reaches the neighbouring days.
constexpr std::int64_t at(int hour, int minute, int second = 0) {
  // Hours and minutes may leave the day: at(-1, 50) is 23:50 on the 9th and at(48, 0) is midnight
  // at the start of the 12th.
  return kMar10Start + ((hour * 60 + minute) * 60 + second) * kS;
}

// One daily_summary_cache row as read back; categories holds the parsed categories_json object.
struct Summary {
  std::int64_t start_ms = 0, end_ms = 0, active = 0, idle = 0;
  std::optional<std::string> top_app;
  std::map<std::string, std::int64_t> categories;
  std::int64_t streak = 0;
  std::string day_type;
  double focus_score = 0;
  std::int64_t switches = 0;
  double rate = 0;
};

// One daily_app_cache row; the maps below key it by app name.
struct AppRow {
  std::string category;
  std::int64_t seconds = 0, sessions = 0;
  bool operator==(const AppRow&) const = default;
};

class DailyCacheTest : public ::testing::Test {
 protected:
  // The store's clock starts at noon on the 12th, which decides which days the fill treats as
  // past.
  DailyCacheTest() : store_(kMar12Noon) {}

  void insert(const std::vector<TestRow>& rows) {
    auto conn = store_.db().conn->lock();
    for (const TestRow& row : rows) insert_row(*conn, row);
  }

  void fill() {
    // Runs the fill with the store's clock and fails the test with the returned error text.
    auto done = fill_missing_daily_caches(*store_.db().conn, store_.clock());
    ASSERT_TRUE(done.has_value()) << done.error();
  }

  // Returns nullopt when the date has no summary row or the step fails, so callers can ASSERT
  // presence before reading fields.
  std::optional<Summary> summary(const std::string& date) {
    auto conn = store_.db().conn->lock();
    auto stmt = conn->prepare(
        "SELECT start_ms, end_ms, active_seconds, idle_seconds, top_app, categories_json, "
        "longest_core_streak_seconds, day_type, focus_score, context_switches_count, "
        "context_switching_rate FROM daily_summary_cache WHERE date_str = ?1");
    EXPECT_TRUE(stmt.has_value());
    stmt->bind(1, std::string_view(date));
    auto row = stmt->step();
    if (!row || !*row) return std::nullopt;
    Summary s;
    s.start_ms = stmt->column_int64(0);
    s.end_ms = stmt->column_int64(1);
    s.active = stmt->column_int64(2);
    s.idle = stmt->column_int64(3);
    s.top_app = stmt->column_optional_text(4);
    // categories_json holds an object of category name to whole seconds, and each value is read as
    // a 64-bit integer.
    const auto categories = nlohmann::json::parse(stmt->column_text(5));
    for (const auto& [name, seconds] : categories.items()) {
      s.categories[name] = seconds.get<std::int64_t>();
    }
    s.streak = stmt->column_int64(6);
    s.day_type = stmt->column_text(7);
    s.focus_score = stmt->column_double(8);
    s.switches = stmt->column_int64(9);
    s.rate = stmt->column_double(10);
    return s;
  }

  // Reads every app row of the date into a map, so a date without rows gives an empty map rather
  // than a failure.
  std::map<std::string, AppRow> apps(const std::string& date) {
    auto conn = store_.db().conn->lock();
    auto stmt = conn->prepare(
        "SELECT app_name, category, total_seconds, session_count FROM daily_app_cache "
        "WHERE date_str = ?1");
    stmt->bind(1, std::string_view(date));
    std::map<std::string, AppRow> out;
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      out[stmt->column_text(0)] =
          AppRow{stmt->column_text(1), stmt->column_int64(2), stmt->column_int64(3)};
    }
    return out;
  }

  // Same as apps, for daily_web_cache keyed by domain.
  std::map<std::string, std::int64_t> websites(const std::string& date) {
    auto conn = store_.db().conn->lock();
    auto stmt =
        conn->prepare("SELECT domain, total_seconds FROM daily_web_cache WHERE date_str = ?1");
    stmt->bind(1, std::string_view(date));
    std::map<std::string, std::int64_t> out;
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      out[stmt->column_text(0)] = stmt->column_int64(1);
    }
    return out;
  }

  std::set<std::string> cached_days() {
    return store_.query_texts("SELECT date_str FROM daily_summary_cache");
  }

  // Declared before store_, so the zone is in force when the store is built and stays set until
  // after the store is destroyed.
  testing::ScopedTimeZone tz_{"Europe/Berlin"};
  testing::TestDatabase store_;
};

TEST_F(DailyCacheTest, FixtureDayMatchesFiguresWorkedOutByHand) {
  TestRow late_evening = span_row(at(-1, 50), 1200, "Editor", "Core Work");  // 600 s on the 10th
  TestRow chrome_site = span_row(at(11, 0, 30), 1800, "Google Chrome", "Research & Reading");
  chrome_site.site_domain = "github.com";
  TestRow away = span_row(at(11, 40, 30), 600, "Away / Idle", "Idle");
  away.is_idle = true;
  TestRow stretched = span_row(at(12, 0), 1800, "Editor", "Development");
  stretched.end_time = at(14, 0);  // stored span 2 h: counts as ending at 12:30
  insert({
      late_evening, span_row(at(9, 0), 3600, "Editor", "Core Work"),
      span_row(at(10, 0, 30), 1800, "Editor", "Core Work"),  // 30 s later: streak goes on
      span_row(at(10, 30, 30), 1800, "Chat", "Communication"), chrome_site,
      span_row(at(11, 30, 30), 600, "Google Chrome", "Research & Reading"),  // no domain
      away, stretched, span_row(at(12, 30), 3, "Terminal", "Core Work"),  // too short to be a block
      span_row(at(15, 0), 1800, "Video", "Entertainment"),
      span_row(at(23, 55), 600, "Editor", "Core Work"),  // 299 s before midnight
  });
  fill();

  const auto day = summary("2026-03-10");
  ASSERT_TRUE(day);
  EXPECT_EQ(day->start_ms, kMar10Start);
  EXPECT_EQ(day->end_ms, kMar10End);
  EXPECT_EQ(day->active, 600 + 3600 + 1800 + 1800 + 1800 + 600 + 1800 + 3 + 1800 + 299);
  EXPECT_EQ(day->idle, 600);
  EXPECT_EQ(day->top_app, "Editor");
  // Core Work 6302 is 600 + 3600 + 1800 + 3 + 299; Research & Reading 2400 is the two Chrome rows,
  // 1800 + 600.
  EXPECT_EQ(day->categories, (std::map<std::string, std::int64_t>{{"Core Work", 6302},
                                                                  {"Development", 1800},
                                                                  {"Communication", 1800},
                                                                  {"Research & Reading", 2400},
                                                                  {"Entertainment", 1800}}));
  // The 9:00 hour and the row starting 30 s after it join into 5400. The 600 s just after midnight
  // are too far from them to join.
  EXPECT_EQ(day->streak, 5400);
  // Core 8102 in 3600..8999; research, communication and leisure each within 1800..7199.
  EXPECT_EQ(day->day_type, "Zen Master");
  EXPECT_DOUBLE_EQ(day->focus_score, 87.0);  // 12302 of 14102
  // Editor to Chat, Chat to Chrome, github.com to the domain-less Chrome row.
  EXPECT_EQ(day->switches, 3);
  EXPECT_DOUBLE_EQ(day->rate, 0.8);  // 3 / (14102 / 3600) = 0.766
  // Editor's 8099 is 600 + 3600 + 1800 + 1800 + 299 over five rows. Its Development row leaves its
  // category as Core Work, which holds more of its seconds.
  EXPECT_EQ(apps("2026-03-10"),
            (std::map<std::string, AppRow>{{"Editor", {"Core Work", 8099, 5}},
                                           {"Chat", {"Communication", 1800, 1}},
                                           {"Google Chrome", {"Research & Reading", 2400, 2}},
                                           {"Terminal", {"Core Work", 3, 1}},
                                           {"Video", {"Entertainment", 1800, 1}}}));
  // The Chrome row without a domain is filed under Other Websites.
  EXPECT_EQ(websites("2026-03-10"),
            (std::map<std::string, std::int64_t>{{"github.com", 1800}, {"Other Websites", 600}}));

  // The evening before counts 599 s of the row crossing midnight; the 11th has no row starting
  // on it, and is built all the same for the 300 s the last row reaches into it.
  const auto before = summary("2026-03-09");
  ASSERT_TRUE(before);
  EXPECT_EQ(before->start_ms, kMar9Start);
  // From 23:50 to 23:59:59.999 on the 9th is 599 whole seconds.
  EXPECT_EQ(before->active, 599);
  EXPECT_EQ(before->day_type, "Offline Day");
  const auto after = summary("2026-03-11");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->active, 300);
  EXPECT_EQ(cached_days(), (std::set<std::string>{"2026-03-09", "2026-03-10", "2026-03-11"}));
}

TEST_F(DailyCacheTest, IdleOnlyDayHasASummaryWithoutAppsOrSites) {
  TestRow away = span_row(at(9, 0), 900, "Away / Idle", "Idle");
  away.is_idle = true;
  insert({away});
  fill();
  const auto day = summary("2026-03-10");
  ASSERT_TRUE(day);
  EXPECT_EQ(day->active, 0);
  EXPECT_EQ(day->idle, 900);
  EXPECT_EQ(day->top_app, std::nullopt);
  EXPECT_TRUE(day->categories.empty());
  // With zero active seconds the day is Other, however long the idle time.
  EXPECT_EQ(day->day_type, "Other");
  EXPECT_EQ(day->focus_score, 0.0);
  EXPECT_EQ(day->streak, 0);
  EXPECT_EQ(day->switches, 0);
  EXPECT_EQ(day->rate, 0.0);
  EXPECT_TRUE(apps("2026-03-10").empty());
  EXPECT_TRUE(websites("2026-03-10").empty());
  // The empty category map is stored as the text '{}'.
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM daily_summary_cache WHERE "
                             "categories_json = '{}'"),
            1);
}

TEST_F(DailyCacheTest, OnlyPastDaysWithCountedSecondsAreCached) {
  TestRow zero = span_row(at(9, 0), 0, "Editor", "Core Work");
  zero.end_time = at(10, 0);  // an hour without seconds, wholly inside the day
  insert({zero, span_row(at(48, 0), 600, "Editor", "Core Work"),  // today, the 12th
          span_row(-5 * kS, 600, "Editor", "Core Work"), span_row(0, 600, "Editor", "Core Work")});
  // Rows starting at or before 0 ms leave no 1970 day cached, the zero-second hour on the 10th
  // counts nothing, and the 12th is today, so this fill caches no day.
  fill();
  EXPECT_TRUE(cached_days().empty());

  // The day that counted nothing is looked at again by the next fill.
  insert({span_row(at(11, 0), 60, "Editor", "Core Work")});
  fill();
  // The 10th, left uncached by the first fill, is now built from the new row's 60 s alone.
  EXPECT_EQ(cached_days(), std::set<std::string>{"2026-03-10"});
  EXPECT_EQ(summary("2026-03-10")->active, 60);
}

TEST_F(DailyCacheTest, ApplicationCategoryIsItsLargestTiesToTheSmallerName) {
  insert({span_row(at(9, 0), 10, "IDE", "Development"), span_row(at(9, 1), 5, "IDE", "Development"),
          span_row(at(9, 2), 20, "IDE", "Core Work"), span_row(at(10, 0), 15, "Pad", "Development"),
          span_row(at(10, 1), 15, "Pad", "Core Work")});
  fill();
  // IDE has 15 s of Development and 20 of Core Work. Pad ties at 15 each and gets Core Work, the
  // bytewise smaller name. Sessions count the rows.
  EXPECT_EQ(apps("2026-03-10"), (std::map<std::string, AppRow>{{"IDE", {"Core Work", 35, 3}},
                                                               {"Pad", {"Core Work", 30, 2}}}));
}

TEST_F(DailyCacheTest, RebuildReplacesTheDayInPlace) {
  insert({span_row(at(9, 0), 600, "A", "Core Work"), span_row(at(10, 0), 900, "B", "Core Work")});
  fill();
  EXPECT_EQ(summary("2026-03-10")->top_app, "B");

  // Deleting B and adding rows after the fill leaves the cached day stale until it is rebuilt.
  store_.exec("DELETE FROM activity_intervals WHERE app_name = 'B'");
  TestRow site = span_row(at(11, 0), 700, "Google Chrome", "Research & Reading");
  site.site_domain = "Browser Navigation";
  insert({span_row(at(12, 0), 300, "C", "Communication"), site});
  {
    auto conn = store_.db().conn->lock();
    // The rebuild takes the date and the day's first and last millisecond directly rather than a
    // clock.
    ASSERT_TRUE(rebuild_daily_cache(*conn, "2026-03-10", kMar10Start, kMar10End));
  }
  EXPECT_EQ(summary("2026-03-10")->top_app, "Google Chrome");
  // 600 of A, 300 of C and 700 of the browser row.
  EXPECT_EQ(summary("2026-03-10")->active, 1600);
  EXPECT_EQ(apps("2026-03-10"),
            (std::map<std::string, AppRow>{{"A", {"Core Work", 600, 1}},
                                           {"C", {"Communication", 300, 1}},
                                           {"Google Chrome", {"Research & Reading", 700, 1}}}));
  // A site_domain of Browser Navigation is not kept as a site, so its 700 s go under Other
  // Websites.
  EXPECT_EQ(websites("2026-03-10"), (std::map<std::string, std::int64_t>{{"Other Websites", 700}}));
  // One summary row for the date shows that the rebuild replaced the old row instead of adding
  // one.
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM daily_summary_cache"), 1);
}

TEST_F(DailyCacheTest, StartHoursAreWrittenAndClearedWithTheDay) {
  TestRow away = span_row(at(10, 0), 3000, "Away / Idle", "Idle");
  away.is_idle = true;
  insert({span_row(at(9, 0), 600, "A", "Core Work"), span_row(at(9, 30), 300, "B", "Other"),
          span_row(at(23, 50), 1200, "A", "Core Work"), span_row(at(-1, 50), 60, "A", "Other"),
          away});
  fill();
  // Lists hour rows as 'date hour weekday seconds' strings in date and hour order; the where text
  // is pasted into the SQL.
  const auto hours = [&](const std::string& where) {
    std::vector<std::string> out;
    auto conn = store_.db().conn->lock();
    auto stmt = conn->prepare(
        "SELECT date_str || ' ' || hour || ' ' || weekday || ' ' || active_seconds FROM "
        "daily_hour_cache " +
        where + " ORDER BY date_str, hour");
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      out.push_back(stmt->column_text(0));
    }
    return out;
  };
  // Each non-idle row's full seconds go to its start hour: 600 + 300 at hour 9, and all 1200 of
  // the 23:50 row at hour 23 although 600 of them fall on the 11th. The idle row adds no hour.
  // Weekdays count Sunday as 0, so Monday the 9th is 1 and Tuesday the 10th is 2.
  EXPECT_EQ(hours(""), (std::vector<std::string>{"2026-03-09 23 1 60", "2026-03-10 9 2 900",
                                                 "2026-03-10 23 2 1200"}));
  {
    auto conn = store_.db().conn->lock();
    ASSERT_TRUE(clear_daily_cache_day(*conn, "2026-03-10"));
  }
  // Clearing the 10th removes only its hour rows, and the 9th's row stays.
  EXPECT_EQ(hours(""), std::vector<std::string>{"2026-03-09 23 1 60"});
  fill();
  // The cleared day counts as missing again, so the next fill writes its two hours back.
  EXPECT_EQ(hours("WHERE date_str = '2026-03-10'").size(), 2u);
  {
    auto conn = store_.db().conn->lock();
    clear_daily_caches(*conn);
  }
  EXPECT_TRUE(hours("").empty());
}

TEST_F(DailyCacheTest, DayWhoseRowsCannotBeReadLosesItsRows) {
  insert({span_row(at(9, 0), 600, "A", "Core Work")});
  fill();
  ASSERT_TRUE(summary("2026-03-10"));
  // After the rename every read of activity_intervals fails with SQLite's no such table error.
  store_.exec("ALTER TABLE activity_intervals RENAME TO intervals_elsewhere");
  {
    auto conn = store_.db().conn->lock();
    const auto rebuilt = rebuild_daily_cache(*conn, "2026-03-10", kMar10Start, kMar10End);
    ASSERT_FALSE(rebuilt.has_value());
    EXPECT_EQ(rebuilt.error(), "no such table: activity_intervals");
  }
  // The failed rebuild still leaves the day without its earlier summary and app rows.
  EXPECT_TRUE(cached_days().empty());
  EXPECT_TRUE(apps("2026-03-10").empty());
  // Without intervals to list, the fill reports SQLite's error.
  const auto done = fill_missing_daily_caches(*store_.db().conn, store_.clock());
  ASSERT_FALSE(done.has_value());
  EXPECT_NE(done.error().find("activity_intervals"), std::string::npos) << done.error();
}

TEST_F(DailyCacheTest, SkippedLocalMidnightFallsBackToTheFirstStart) {
  // In this zone the local clock skips from midnight to 01:00 on 2018-11-04, so that day has no
  // midnight to start from.
  const testing::ScopedTimeZone tz("America/Sao_Paulo");
  store_.clock().set(1'541'512'800'000);         // 2018-11-06 noon
  const std::int64_t first = 1'541'302'200'000;  // 2018-11-04 01:30, just after the skipped hour
  insert(
      {span_row(first, 600, "A", "Core Work"), span_row(first + 3'600'000, 60, "A", "Core Work")});
  fill();
  const auto day = summary("2018-11-04");
  ASSERT_TRUE(day);
  // With no local midnight, the day starts at its first row.
  EXPECT_EQ(day->start_ms, first);
  EXPECT_EQ(day->end_ms, 1'541'383'199'999);
  // The 600 s and 60 s of the two rows.
  EXPECT_EQ(day->active, 660);
}

// The fill seeks day by day instead of grouping every row; it must list exactly the days the
// grouped query lists, leave cached days alone, and find days across clock changes.
TEST_F(DailyCacheTest, FillBuildsExactlyTheDaysTheGroupedQueryLists) {
  const testing::ScopedTimeZone tz("Europe/Berlin");
  store_.clock().set(1'775'210'400'000);  // 2026-04-03 12:00 local
  std::vector<TestRow> rows;
  // Rows every 7 h 13 min from 2026-03-20 on, across the change of 2026-03-29, some days empty.
  for (std::int64_t t = 1'773'964'800'000; t < 1'775'300'000'000; t += 26'000'000) {
    // Skips each UTC day whose number since the epoch is 1 mod 4, so some local days get no rows.
    if ((t / 86'400'000) % 4 == 1) continue;
    rows.push_back(span_row(t, 1200, "A", "Core Work"));
  }
  // A fixed row gives the 23-hour day activity whatever the stepping loop hits.
  rows.push_back(span_row(1'774'782'000'000, 60, "B", "Core Work"));  // 2026-03-29 13:00
  insert(rows);
  // Two days already cached with marker values, one of them inside a run of activity.
  store_.exec(
      "INSERT INTO daily_summary_cache (date_str, start_ms, end_ms, active_seconds, idle_seconds, "
      "top_app, categories_json, longest_core_streak_seconds, day_type, focus_score) VALUES "
      "('2026-03-24', 0, 0, 7, 0, 'marker', '{}', 0, 'Other', 0),"
      "('2026-03-28', 0, 0, 7, 0, 'marker', '{}', 0, 'Other', 0)");
  // The marker days go into the expected set first because they must stay cached whether or not a
  // row starts on them.
  std::set<std::string> expected = {"2026-03-24", "2026-03-28"};
  {
    auto conn = store_.db().conn->lock();
    // The reference list is the distinct local dates of row starts after the epoch and before
    // today, as SQLite's localtime gives them.
    auto stmt = conn->prepare(
        "SELECT DISTINCT strftime('%Y-%m-%d', datetime(start_time/1000, 'unixepoch', "
        "'localtime')) as day_date FROM activity_intervals WHERE start_time > 0 GROUP BY "
        "day_date HAVING day_date < '2026-04-03'");
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      expected.insert(stmt->column_text(0));
    }
  }
  // Guards against a reference set too small to test anything.
  ASSERT_GT(expected.size(), 8u);
  fill();
  EXPECT_EQ(cached_days(), expected);
  // The marker values survive, so days that were already cached are not rebuilt.
  EXPECT_EQ(summary("2026-03-24")->top_app, "marker");
  EXPECT_EQ(summary("2026-03-28")->top_app, "marker");
  const auto short_day = summary("2026-03-29");
  ASSERT_TRUE(short_day);
  // 2026-03-29 is the Berlin spring-forward day, 23 hours long, so its last millisecond is 23 h
  // minus 1 ms after its start.
  EXPECT_EQ(short_day->end_ms - short_day->start_ms, 23 * 3'600'000 - 1);
}

// A past day that no row starts on, only a row of an earlier evening reaches into, is built by the
// fill like any other, whether the evening's day is built with it or was cached before, while the
// day after was still today. Such a day used to be left out of the caches for good.
TEST_F(DailyCacheTest, FillBuildsTheDaysOnlyAnEarlierRowReaches) {
  struct Case {
    const char* name;
    std::int64_t seconds;  // from 23:00 on March 9
    bool evening_cached_first;
    // Expected active seconds for each cached date.
    std::map<std::string, std::int64_t> active;
  };
  const Case cases[] = {
      {"past one midnight", 7200, false, {{"2026-03-09", 3599}, {"2026-03-10", 3600}}},
      {"past one midnight, evening cached",
       7200,
       true,
       {{"2026-03-09", 3599}, {"2026-03-10", 3600}}},
      {"past two midnights, evening cached",
       93600,
       true,
       {{"2026-03-09", 3599}, {"2026-03-10", 86399}, {"2026-03-11", 3600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no rows and no cached summaries.
    store_.exec("DELETE FROM activity_intervals; DELETE FROM daily_summary_cache");
    // at(-1, 0) is 23:00 on the 9th. 7200 s reach 01:00 on the 10th and 93600 s reach 01:00 on the
    // 11th.
    insert({span_row(at(-1, 0), c.seconds, "Editor", "Core Work")});
    if (c.evening_cached_first) {
      // With the clock at noon on the 10th only the 9th is past, so the evening's day is cached
      // alone first.
      store_.clock().set(at(12, 0));
      fill();
      ASSERT_EQ(cached_days(), std::set<std::string>{"2026-03-09"});
    }
    // Moving the clock to the 12th makes the 10th and 11th past days for this fill.
    store_.clock().set(kMar12Noon);
    fill();
    std::map<std::string, std::int64_t> active;
    // Each day ends one millisecond before midnight, so the 9th gets 3599 s and the fully covered
    // 10th of the last case 86399 s.
    for (const std::string& date : cached_days()) active[date] = summary(date)->active;
    EXPECT_EQ(active, c.active);
  }
}

}  // namespace
}  // namespace quorlane::db
