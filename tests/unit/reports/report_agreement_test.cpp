// The reports over days and the caches they read agree with a plain count of the stored rows,
// after rows change in ways that reach into days already cached.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "db/daily/daily_cache.hpp"
#include "db/intervals/interval_merge.hpp"
#include "db/recording/interval_writer.hpp"
#include "report_fixture.hpp"
#include "reports/dashboard.hpp"
#include "reports/lifetime_overview.hpp"
#include "reports/periodic_report.hpp"
#include "reports/timeline.hpp"

namespace quorlane::reports {
namespace {

// Local wall time in Ho Chi Minh City (UTC+7, no clock changes) on a day of January 2024.
std::int64_t local(int day, int h, int m = 0) { return utc_ms(2024, 1, day, h - 7, m); }

DayRange day_range(int day) {
  char date[16];
  std::snprintf(date, sizeof date, "2024-01-%02d", day);
  return DayRange{date, date, local(day, 0), local(day + 1, 0) - 1};
}

// The active seconds of [lo, hi) counted straight from the rows: a row inside counts its
// duration, a clipped row its clipped span in whole seconds.
std::int64_t recount(testing::TestDatabase& store, std::int64_t lo, std::int64_t hi) {
  const std::string sql =
      "SELECT COALESCE(SUM(CASE WHEN start_time >= " + std::to_string(lo) +
      " AND end_time <= " + std::to_string(hi) + " THEN duration_seconds ELSE (MIN(end_time, " +
      std::to_string(hi) + ") - MAX(start_time, " + std::to_string(lo) +
      ")) / 1000 END), 0) FROM activity_intervals WHERE is_idle = 0 AND " + "end_time > " +
      std::to_string(lo) + " AND start_time < " + std::to_string(hi);
  return store.query_int(sql);
}

struct Change {
  const char* name;
  std::function<void(ReportFixture&)> apply;
};

// The evening row's process and device, as an import names them.
testing::TestRow evening_row() {
  testing::TestRow row = active(local(15, 23, 30), 600, "Editor", "Core Work");
  row.process_name = "Editor-bin";
  row.device_name = "pc";
  return row;
}

void import(ReportFixture& f, const db::ActivityInterval& interval) {
  db::IntervalMerge merge(*f.db().conn, f.clock());
  ASSERT_TRUE(merge.add(interval).has_value());
  ASSERT_TRUE(merge.finish().has_value());
}

// The evening row of the 15th is cached at 600 s, as is the 16th with one row of its own; then
// the row grows to 00:50 on the 16th. The 16th used to keep its 600 s in the caches while the
// dashboard and the timeline, which read the rows, showed 3,600 s.
TEST(ReportAgreementTest, DaysReachedByAChangedRowAgreeWithTheRows) {
  const Change changes[] = {
      {"the tracker closes the open interval late",
       [](ReportFixture& f) {
         std::lock_guard events(*f.db().event_lock);
         db::finalize_current_interval(f.db(), local(16, 0, 50), std::nullopt);
       }},
      {"an import extends the row",
       [](ReportFixture& f) {
         import(f, testing::record("Editor", local(15, 23, 30), local(16, 0, 50), 4800));
       }},
      {"an import adds a row",
       [](ReportFixture& f) {
         import(f, testing::record("Notes", local(15, 23, 45), local(16, 1, 0), 4500));
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ReportFixture f("Asia/Ho_Chi_Minh", local(17, 12));
    const std::int64_t evening = f.insert(evening_row());
    f.open(evening_row(), 600);
    f.db().checkpoint->lock()->row_id = evening;
    f.insert(active(local(16, 10), 600, "Browser", "Research & Reading"));
    ASSERT_TRUE(db::fill_missing_daily_caches(*f.db().conn, f.clock()).has_value());
    ASSERT_EQ(f.store().query_int("SELECT COUNT(*) FROM daily_summary_cache"), 2);

    change.apply(f);
    *f.db().current_interval->lock() = std::nullopt;
    f.db().checkpoint->lock()->stored = false;

    const std::vector<DayRange> days = {day_range(15), day_range(16), day_range(17)};
    std::vector<std::int64_t> expected;
    expected.reserve(days.size());
    for (const DayRange& day : days) {
      expected.push_back(recount(f.store(), day.start_ms, day.end_ms));
    }
    ASSERT_GT(expected[1], 600);

    const LifetimeOverview overview = build_lifetime_overview(f.db()).value();
    EXPECT_EQ(overview.total_active_seconds, expected[0] + expected[1] + expected[2]);
    const PeriodicReport report =
        build_periodic_report(f.db(), days.front().start_ms, days.back().end_ms, days).value();
    ASSERT_EQ(report.daily_stats.size(), 3u);
    for (std::size_t i = 0; i < days.size(); ++i) {
      EXPECT_EQ(report.daily_stats[i].active_seconds, expected[i]) << days[i].date_str;
    }
    const DashboardSummary dashboard =
        build_dashboard_summary(f.db(), days[1].start_ms, days[1].end_ms, std::nullopt).value();
    EXPECT_EQ(dashboard.total_active_seconds, expected[1]);
    const auto timeline =
        query_day_timeline(f.db(), days[1].start_ms, days[1].end_ms, 2000, std::nullopt);
    ASSERT_TRUE(timeline.has_value());
    std::int64_t timeline_seconds = 0;
    for (const auto& entry : *timeline) timeline_seconds += entry.duration_seconds;
    EXPECT_EQ(timeline_seconds, expected[1]);

    // A start reads the same caches again.
    f.store().reopen();
    const PeriodicReport again =
        build_periodic_report(f.db(), days.front().start_ms, days.back().end_ms, days).value();
    EXPECT_EQ(again.daily_stats[1].active_seconds, expected[1]);
  }
}

}  // namespace
}  // namespace quorlane::reports
