/*
 * Tests build_periodic_report, which turns a list of local DayRanges into one stat per day plus a
 * summary over the whole list. The zone is Ho Chi Minh City, so local midnight is always 17:00 UTC
 * of the previous day. The fixture fixes today as Wednesday 17 January at noon. Days before today
 * are read from or written to daily_summary_cache, while today and later days come from the rows
 * and the open interval. The cases cover a mixed week, ranges that do not match their date, an
 * empty list and its JSON, stale cached switch counts, and caching of empty past days.
 */
#include "reports/periodic_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/daily/daily_cache.hpp"
#include "report_fixture.hpp"

namespace quorlane::reports {
namespace {

// Local wall time in Ho Chi Minh City (UTC+7, no clock changes) on a day of January 2024.
std::int64_t local(int day, int h, int m = 0) { return utc_ms(2024, 1, day, h - 7, m); }

// Covers the whole local day, from midnight to one millisecond before the next; day 17 gives
// 1705424400000 to 1705510799999, as the JSON test below expects.
DayRange day_range(int day, std::string label) {
  char date[16];
  // The %02d pads the day so the string has the YYYY-MM-DD form the cache keys by; an unpadded
  // date is tried as a mismatch below.
  std::snprintf(date, sizeof date, "2024-01-%02d", day);
  return DayRange{date, std::move(label), local(day, 0), local(day + 1, 0) - 1};
}

// The week of Monday 2024-01-15; today is Wednesday the 17th, 12:00.
class PeriodicReportTest : public ::testing::Test {
 protected:
  PeriodicReportTest() : f_("Asia/Ho_Chi_Minh", local(17, 12)) {
    const char* labels[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // Labels run Monday first, so week_[i] is the range of day 15 + i.
    for (int i = 0; i < 7; ++i) week_.push_back(day_range(15 + i, labels[i]));
  }

  std::int64_t cached_days() {
    // Counts cached days of every date, which measures what a report has written to the cache.
    return f_.store().query_int("SELECT COUNT(*) FROM daily_summary_cache");
  }

  ReportFixture f_;
  std::vector<DayRange> week_;
};

TEST_F(PeriodicReportTest, WeekFromACachedDayARebuiltDayAndToday) {
  f_.insert(active(local(15, 9), 3600, "VS Code", "Core Work"));
  f_.insert(active(local(15, 10), 1800, "Google Chrome", "Research & Reading", "github.com"));
  f_.insert(idle(local(15, 10, 30), 600));
  // Monday is cached before any report. Tuesday's rows are inserted afterwards, so the report must
  // build Tuesday itself.
  ASSERT_TRUE(db::fill_missing_daily_caches(*f_.db().conn, f_.clock()).has_value());
  ASSERT_EQ(cached_days(), 1);
  f_.insert(active(local(16, 9), 1800, "VS Code", "Core Work"));
  f_.insert(active(local(16, 9, 30), 50, "Google Chrome", "Research & Reading", "docs.rs"));
  f_.insert(active(local(17, 11), 1200, "Slack", "Communication"));
  // Today's open interval runs from 11:50 to noon, adding 600 Core Work seconds to Wednesday,
  // which gives 1200 + 600 = 1800.
  f_.open(active(local(17, 11, 50), 0, "VS Code", "Core Work"));

  const PeriodicReport r =
      build_periodic_report(f_.db(), week_.front().start_ms, week_.back().end_ms, week_).value();

  ASSERT_EQ(r.daily_stats.size(), 7u);
  // The last field is switches per hour to one decimal: 1 switch over 5400 s (1.5 h) gives 0.7.
  // Tuesday's 1 switch over 1850 s gives 1.9.
  EXPECT_EQ(r.daily_stats[0], (DailyStat{"2024-01-15",
                                         "Mon",
                                         week_[0].start_ms,
                                         week_[0].end_ms,
                                         5400,
                                         600,
                                         "VS Code",
                                         {{"Core Work", 3600}, {"Research & Reading", 1800}},
                                         3600,
                                         1,
                                         0.7}));
  EXPECT_EQ(r.daily_stats[1], (DailyStat{"2024-01-16",
                                         "Tue",
                                         week_[1].start_ms,
                                         week_[1].end_ms,
                                         1850,
                                         0,
                                         "VS Code",
                                         {{"Core Work", 1800}, {"Research & Reading", 50}},
                                         1800,
                                         1,
                                         1.9}));
  EXPECT_EQ(r.daily_stats[2], (DailyStat{"2024-01-17",
                                         "Wed",
                                         week_[2].start_ms,
                                         week_[2].end_ms,
                                         1800,
                                         0,
                                         "Slack",
                                         {{"Communication", 1200}, {"Core Work", 600}},
                                         600,
                                         0,
                                         0.0}));
  for (int i = 3; i < 7; ++i) {
    EXPECT_EQ(r.daily_stats[i], (DailyStat{week_[i].date_str,
                                           week_[i].day_label,
                                           week_[i].start_ms,
                                           week_[i].end_ms,
                                           0,
                                           0,
                                           std::nullopt,
                                           {},
                                           0,
                                           0,
                                           0.0}));
  }
  EXPECT_EQ(cached_days(), 2);  // Tuesday was built on demand; today is never cached

  const DashboardSummary& s = r.summary;
  // Active seconds are 5400 + 1850 + 1800. The two switches over 9050 s give 0.8 per hour. The six
  // sessions are the active rows plus the open interval; the idle row is not one of them.
  EXPECT_EQ(s.total_active_seconds, 9050);
  EXPECT_EQ(s.total_idle_seconds, 600);
  EXPECT_EQ(s.productive_percentage, 100.0);
  EXPECT_EQ(s.longest_core_work_streak_seconds, 3600);
  EXPECT_EQ(s.context_switches_count, 2);
  EXPECT_EQ(s.context_switching_rate, 0.8);
  EXPECT_EQ(s.total_sessions, 6);
  EXPECT_TRUE(s.hourly.empty());
  // App shares divide by active seconds only (6000 / 9050 = 66.3%). Category shares also count
  // Idle in the total (6000 / 9650 = 62.2%).
  EXPECT_EQ(s.top_apps,
            (std::vector<AppStat>{{"VS Code", "Core Work", 6000, 66.3, 3},
                                  {"Google Chrome", "Research & Reading", 1850, 20.4, 2},
                                  {"Slack", "Communication", 1200, 13.3, 1}}));
  EXPECT_EQ(s.top_categories,
            (std::vector<CategoryStat>{{"Core Work", 6000, 62.2, "#1d4ed8"},
                                       {"Research & Reading", 1850, 19.2, "#06b6d4"},
                                       {"Communication", 1200, 12.4, "#ea580c"},
                                       {"Idle", 600, 6.2, "#9ca3af"}}));
  EXPECT_EQ(s.top_websites,
            (std::vector<WebsiteStat>{{"github.com", 1800, 97.3}, {"Other Websites", 50, 2.7}}));
  // 9050 over the three days with activity is 3016.67, truncated to 3016.
  EXPECT_EQ(r.daily_average_active_seconds, 3016);
  EXPECT_EQ(r.peak_day_label, "Mon");
  EXPECT_EQ(r.peak_day_active_seconds, 5400);
}

TEST_F(PeriodicReportTest, DaysNotMatchingTheirDateAreComputedWithoutTouchingTheCache) {
  f_.insert(active(local(16, 9), 1800, "VS Code", "Core Work"));
  f_.insert(active(local(18, 9), 600, "Game", "Gaming"));
  DayRange part_of_tuesday{"2024-01-16", "part", local(16, 9), local(16, 9, 15)};
  DayRange not_a_date{"2024-01-00", "bad", local(16, 0), local(17, 0) - 1};
  DayRange thursday = day_range(18, "Thu");
  DayRange unpadded{"2024-1-16", "later by text", local(16, 0), local(17, 0) - 1};
  const std::vector<DayRange> days = {part_of_tuesday, not_a_date, thursday, unpadded};

  // The 09:00 to 09:15 range takes 900 of Tuesday's 1800-second row. The 2024-01-00 range covers
  // all of Tuesday and gets 1800. Thursday lies after today. The unpadded date sorts after today
  // as text, so both of those give 0. None of the four is cached.
  const PeriodicReport r = build_periodic_report(f_.db(), local(15, 0), local(22, 0), days).value();

  ASSERT_EQ(r.daily_stats.size(), 4u);
  EXPECT_EQ(r.daily_stats[0].active_seconds, 900);
  EXPECT_EQ(r.daily_stats[0].top_app, "VS Code");
  EXPECT_EQ(r.daily_stats[1].active_seconds, 1800);
  EXPECT_EQ(r.daily_stats[2].active_seconds, 0);  // later than today, rows or not
  EXPECT_EQ(r.daily_stats[3].active_seconds, 0);
  EXPECT_EQ(cached_days(), 0);
  // The summary is 900 + 1800 from the two counted entries, so Tuesday's single row appears twice
  // and VS Code has two sessions.
  EXPECT_EQ(r.summary.total_active_seconds, 2700);
  EXPECT_EQ(r.summary.top_apps, (std::vector<AppStat>{{"VS Code", "Core Work", 2700, 100.0, 2}}));
  EXPECT_EQ(r.daily_average_active_seconds, 1350);
  EXPECT_EQ(r.peak_day_label, "bad");
}

TEST_F(PeriodicReportTest, NoDaysGiveAnEmptyReport) {
  const PeriodicReport r = build_periodic_report(f_.db(), 5, 10, {}).value();
  std::string out;
  json::Writer w(out);
  serialize_periodic_report(w, r);
  // The given start and end are echoed as they are, and every other field keeps its zero, empty or
  // null default.
  EXPECT_EQ(out, R"({"start_ms":5,"end_ms":10,"summary":{"total_active_seconds":0,)"
                 R"("total_idle_seconds":0,"productive_percentage":0.0,)"
                 R"("longest_core_work_streak_seconds":0,"context_switches_count":0,)"
                 R"("context_switching_rate":0.0,"top_apps":[],"top_categories":[],)"
                 R"("top_websites":[],"hourly":[],"total_sessions":0},"daily_stats":[],)"
                 R"("daily_average_active_seconds":0,"peak_day_label":null,)"
                 R"("peak_day_active_seconds":0})");
}

TEST_F(PeriodicReportTest, DailyStatJsonHoldsItsCategoriesAndNullTopApp) {
  f_.insert(active(local(17, 9), 100, "VS Code", "Core Work"));
  const std::vector<DayRange> days = {day_range(17, "Wed"), day_range(18, "Thu")};
  std::string out;
  json::Writer w(out);
  serialize_periodic_report(
      w, build_periodic_report(f_.db(), days[0].start_ms, days[1].end_ms, days).value());
  EXPECT_NE(
      out.find(R"("daily_stats":[{"date_str":"2024-01-17","day_label":"Wed",)"
               R"("start_ms":1705424400000,"end_ms":1705510799999,"active_seconds":100,)"
               R"("idle_seconds":0,"top_app":"VS Code","categories":{"Core Work":100},)"
               R"("longest_core_work_streak_seconds":100,"context_switches_count":0,)"
               R"("context_switching_rate":0.0},{"date_str":"2024-01-18","day_label":"Thu",)"),
      std::string::npos)
      << out;
  // Thursday has no rows, so its entry writes a null top_app and an empty categories object.
  EXPECT_NE(out.find(R"("top_app":null,"categories":{},)"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("peak_day_label":"Wed","peak_day_active_seconds":100})"), std::string::npos)
      << out;
}

// The range's context switches took cached counts of today and later days, which the other
// cache reads never do: a stale row of today was counted instead of today's rows. Only days
// before today stand for their rows; today and later days are walked.
TEST_F(PeriodicReportTest, StaleCachedRowsOfTodayAndLaterDoNotCountTheirSwitches) {
  f_.insert(active(local(16, 9), 600, "VS Code", "Core Work"));
  f_.insert(active(local(16, 9, 10), 600, "Slack", "Communication"));
  f_.insert(active(local(17, 9), 600, "VS Code", "Core Work"));
  f_.insert(active(local(17, 9, 10), 600, "Slack", "Communication"));
  f_.insert(active(local(17, 9, 20), 600, "VS Code", "Core Work"));
  for (int day = 16; day <= 18; ++day) {
    const DayRange range = day_range(day, "");
    // Caches are built for Tuesday, Wednesday (today) and Thursday. Then today's and Thursday's
    // rows get a false switch count of 40.
    ASSERT_TRUE(db::rebuild_daily_cache(*f_.db().conn->lock(), range.date_str, range.start_ms,
                                        range.end_ms));
  }
  f_.store().exec(
      "UPDATE daily_summary_cache SET context_switches_count = 40 "
      "WHERE date_str >= '2024-01-17'");

  const PeriodicReport r =
      build_periodic_report(f_.db(), week_.front().start_ms, week_.back().end_ms, week_).value();

  ASSERT_EQ(r.daily_stats.size(), 7u);
  EXPECT_EQ(r.daily_stats[1].context_switches_count, 1);
  // Wednesday's walked count is 2 (VS Code to Slack to VS Code), and the summary is 1 + 2 = 3.
  EXPECT_EQ(r.daily_stats[2].context_switches_count, 2);
  EXPECT_EQ(r.summary.context_switches_count, 3);
}

// Past days without rows are cached as empty days on the first report, so later reports read
// them from the cache; every call gives the same answer as the first, cold one.
TEST_F(PeriodicReportTest, EmptyPastDaysAreCachedAndTheAnswerStaysTheSame) {
  // Moving today to the 30th makes all fourteen days past, so each may be cached.
  f_.clock().set(local(30, 12));
  f_.insert(active(local(3, 9), 3600, "VS Code", "Core Work"));
  f_.insert(active(local(7, 23, 50), 1200, "Slack", "Communication"));  // runs into the 8th
  f_.insert(idle(local(11, 10), 600));
  TestRow zero = active(local(12, 9), 0, "VS Code", "Core Work");
  f_.insert(zero);  // a row that counts nothing: its day is not recorded as empty
  std::vector<DayRange> days;
  for (int d = 1; d <= 14; ++d) days.push_back(day_range(d, "D" + std::to_string(d)));
  const auto report = [&] {
    std::string out;
    json::Writer w(out);
    serialize_periodic_report(
        w, build_periodic_report(f_.db(), days.front().start_ms, days.back().end_ms, days).value());
    return out;
  };
  const std::string cold = report();
  EXPECT_EQ(cached_days(), 13);  // all but the 12th
  // Days 3, 7, 8 (the Slack row runs past midnight) and 11 (idle only) hold data, and day 12 is
  // not cached at all. The other nine are stored as empty rows.
  EXPECT_EQ(f_.store().query_int("SELECT COUNT(*) FROM daily_summary_cache WHERE "
                                 "active_seconds = 0 AND idle_seconds = 0 AND top_app IS NULL "
                                 "AND categories_json = '{}'"),
            9);
  // A warm call must match the first, cold answer, and so must a call after the cache is wiped.
  EXPECT_EQ(report(), cold);
  f_.store().exec("DELETE FROM daily_summary_cache");
  EXPECT_EQ(report(), cold);
}

}  // namespace
}  // namespace quorlane::reports
