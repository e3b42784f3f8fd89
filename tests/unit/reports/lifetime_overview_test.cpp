#include "reports/lifetime_overview.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/json_writer.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/daily/daily_cache.hpp"
#include "report_fixture.hpp"
#include "reports/busiest_times.hpp"

namespace quorlane::reports {
namespace {

constexpr std::array<const char*, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

// Local wall time in Berlin (UTC+1 in winter) on a day of January 2024.
std::int64_t berlin(int day, int h, int m = 0) { return utc_ms(2024, 1, day, h - 1, m); }

TEST(LifetimeOverviewTest, CachedDaysTodayAndTheOpenInterval) {
  // Today is Wednesday 2024-01-17, 12:00.
  ReportFixture f("Europe/Berlin", berlin(17, 12));
  f.insert(active(berlin(14, 20), 1500, "Slack", "Communication"));  // Sunday
  f.insert(active(berlin(15, 14), 14400, "VS Code", "Core Work"));   // Monday
  f.insert(active(berlin(15, 18), 600, "Google Chrome", "Research & Reading", "github.com"));
  f.insert(idle(berlin(16, 10), 600));  // Tuesday: idle only
  f.insert(active(berlin(17, 8), 1800, "VS Code", "Development"));
  f.insert(active(berlin(17, 8, 30), 60, "Google Chrome", "Research & Reading"));
  f.open(active(berlin(17, 11, 55), 0, "Google Chrome", "Research & Reading", "github.com"));

  const LifetimeOverview o = build_lifetime_overview(f.db()).value();

  EXPECT_EQ(o.total_active_seconds, 18660);
  EXPECT_EQ(o.total_idle_seconds, 600);
  EXPECT_EQ(o.total_days_tracked, 4);
  EXPECT_EQ(o.all_time_longest_streak_seconds, 14400);
  EXPECT_EQ(o.peak_day_date, "2024-01-15");
  EXPECT_EQ(o.peak_day_active_seconds, 15000);
  EXPECT_EQ(o.day_type_counts, (DayTypeCounts{1, 0, 0, 0, 0, 2, 1, 4}));
  EXPECT_EQ(o.top_categories,
            (std::vector<CategoryStat>{{"Core Work", 14400, 74.8, "#1d4ed8"},
                                       {"Development", 1800, 9.3, "#1d4ed8"},
                                       {"Communication", 1500, 7.8, "#ea580c"},
                                       {"Research & Reading", 960, 5.0, "#06b6d4"},
                                       {"Idle", 600, 3.1, "#9ca3af"}}));
  EXPECT_EQ(o.top_apps,
            (std::vector<AppStat>{{"VS Code", "Core Work", 16200, 86.8, 2},
                                  {"Slack", "Communication", 1500, 8.0, 1},
                                  {"Google Chrome", "Research & Reading", 960, 5.1, 3}}));
  EXPECT_EQ(o.top_websites,
            (std::vector<WebsiteStat>{{"github.com", 900, 93.8}, {"Other Websites", 60, 6.3}}));
  EXPECT_EQ(o.golden_focus_hour_start, 14u);
  EXPECT_EQ(o.golden_focus_hour_end, 16u);
  EXPECT_EQ(o.peak_day_of_week, "Monday");
  EXPECT_EQ(f.store().query_int("SELECT COUNT(*) FROM daily_summary_cache"), 3);
}

TEST(LifetimeOverviewTest, GoldenHoursEndByElevenAtNightAndTodayNeedsActiveTime) {
  struct Case {
    int start_hour;
    std::uint32_t end_hour;
  };
  for (const Case c : {Case{20, 22}, Case{21, 23}, Case{23, 23}}) {
    ReportFixture f("UTC", utc_ms(2024, 1, 17, 12, 0));
    f.insert(active(utc_ms(2024, 1, 13, c.start_hour, 0), 600, "VS Code", "Core Work"));
    f.insert(idle(utc_ms(2024, 1, 17, 9, 0), 600));  // today, idle only: not a tracked day
    const LifetimeOverview o = build_lifetime_overview(f.db()).value();
    EXPECT_EQ(o.golden_focus_hour_start, static_cast<std::uint32_t>(c.start_hour));
    EXPECT_EQ(o.golden_focus_hour_end, c.end_hour);
    EXPECT_EQ(o.peak_day_of_week, "Saturday");
    EXPECT_EQ(o.total_days_tracked, 1);
    EXPECT_EQ(o.total_idle_seconds, 0);
  }
}

std::string overview_json(db::Database& db) {
  std::string out;
  json::Writer w(out);
  serialize_lifetime_overview(w, build_lifetime_overview(db).value());
  return out;
}

// Golden hours and the busiest weekday came from per-day caches built in the zone in force when
// each day was cached, so after a start in another zone the overview still answered in the old
// one. A start in another zone drops the caches; a day whose stored window no longer is its local
// day (the zone's rules changed) is dropped alone. The overview then equals one computed from the
// rows alone, and its golden hours and weekday equal the grouping of every row at request time.
// Another name of the same rules keeps the caches, as does an older program's stored name of the
// same zone file.
TEST(LifetimeOverviewTest, AStartInAnotherZoneAnswersInThatZone) {
  struct Case {
    const char* label;
    const char* first_zone;
    const char* second_zone;
    const char* moved_window;  // a cached day whose stored window is shifted before the restart
    std::int64_t days_kept;    // cached days that survive the restart
    // When given, the caches' zone is stored by this name alone, as older programs did.
    const char* stored_name = nullptr;
  };
  const Case cases[] = {
      {"Berlin, then Ho Chi Minh City", "Europe/Berlin", "Asia/Ho_Chi_Minh", nullptr, 0},
      {"Ho Chi Minh City, then New York", "Asia/Ho_Chi_Minh", "America/New_York", nullptr, 0},
      {"the same zone keeps its days", "Europe/Berlin", "Europe/Berlin", nullptr, 3},
      {"the same zone with one day's rules changed", "Europe/Berlin", "Europe/Berlin", "2024-01-15",
       2},
      {"UTC, then Etc/UTC", "UTC", "Etc/UTC", nullptr, 3},
      {"Etc/Universal, then Zulu", "Etc/Universal", "Zulu", nullptr, 3},
      {"Saigon, then Ho Chi Minh City", "Asia/Saigon", "Asia/Ho_Chi_Minh", nullptr, 3},
      {"a spring change an hour later", "CET-1CEST,M3.5.0,M10.5.0/3",
       "CET-1CEST,M3.5.0/3,M10.5.0/3", nullptr, 0},
      {"Berlin, then Paris: other rules before 1980", "Europe/Berlin", "Europe/Paris", nullptr, 0},
      {"UTC, then Etc/UTC, stored by name", "UTC", "Etc/UTC", nullptr, 3, "UTC"},
      {"Saigon, then Ho Chi Minh City, stored by name", "Asia/Saigon", "Asia/Ho_Chi_Minh", nullptr,
       3, "Asia/Saigon"},
      {"Berlin, then New York, stored by name", "Europe/Berlin", "America/New_York", nullptr, 0,
       "Europe/Berlin"},
      {"a stored name leaving the zone folder", "UTC", "Etc/UTC", nullptr, 0, "../zoneinfo/UTC"},
      {"no stored zone", "UTC", "UTC", nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    ReportFixture f(c.first_zone, utc_ms(2024, 1, 17, 12, 0));
    f.insert(active(utc_ms(2024, 1, 13, 20, 0), 3000, "VS Code", "Core Work"));
    f.insert(active(utc_ms(2024, 1, 15, 2, 0), 2000, "Slack", "Communication"));
    f.insert(active(utc_ms(2024, 1, 16, 10, 0), 1000, "Google Chrome", "Research & Reading"));
    (void)build_lifetime_overview(f.db());
    ASSERT_EQ(f.store().query_int("SELECT COUNT(*) FROM daily_summary_cache"), 3) << c.label;
    if (c.stored_name != nullptr) {
      f.store().exec("DELETE FROM app_settings WHERE key = 'cache_time_zone_rules'");
      f.store().exec(std::string("UPDATE app_settings SET value = '") + c.stored_name +
                     "' WHERE key = 'cache_time_zone'");
    }
    if (c.moved_window != nullptr) {
      f.store().exec(std::string("UPDATE daily_summary_cache SET start_ms = start_ms - 3600000 "
                                 "WHERE date_str = '") +
                     c.moved_window + "'");
    }

    const testing::ScopedTimeZone second(c.second_zone);
    f.store().reopen();
    EXPECT_EQ(f.store().query_int("SELECT COUNT(*) FROM daily_summary_cache"), c.days_kept)
        << c.label;
    const LifetimeOverview after = build_lifetime_overview(f.db()).value();
    const BusiestTimes grouped = busiest_start_times_by_query(*f.db().conn->lock()).value();
    EXPECT_EQ(after.golden_focus_hour_start, grouped.hour.value_or(99)) << c.label;
    EXPECT_EQ(after.peak_day_of_week, kWeekdayNames.at(grouped.weekday.value_or(0))) << c.label;

    const std::string cached = overview_json(f.db());
    db::clear_daily_caches(*f.db().conn->lock());
    EXPECT_EQ(cached, overview_json(f.db())) << c.label;
  }
}

TEST(LifetimeOverviewTest, EmptyDatabaseGivesTheDefaults) {
  ReportFixture f("UTC", utc_ms(2024, 1, 17, 12, 0));
  std::string out;
  json::Writer w(out);
  serialize_lifetime_overview(w, build_lifetime_overview(f.db()).value());
  EXPECT_EQ(out, R"({"total_active_seconds":0,"total_idle_seconds":0,"total_days_tracked":0,)"
                 R"("all_time_longest_streak_seconds":0,"peak_day_date":null,)"
                 R"("peak_day_active_seconds":0,"top_categories":[],"day_type_counts":{)"
                 R"("hard_work_days":0,"light_days":0,"online_days":0,"lazy_work_days":0,)"
                 R"("zen_master_days":0,"offline_days":0,"other_days":0,"total_days":0},)"
                 R"("golden_focus_hour_start":9,"golden_focus_hour_end":11,)"
                 R"("peak_day_of_week":"Tuesday","top_apps":[],"top_websites":[]})");
}

}  // namespace
}  // namespace quorlane::reports
