/*
 * Checks build_dashboard_summary over one local Berlin day with the fixture clock at local noon.
 * It covers active and idle totals, the productive share, the longest core-work streak, context
 * switches and their hourly rate, sessions, top apps, categories and sites with percentages, and
 * 24 hourly buckets. Further tests cover the open interval's live part, a DashboardMemo, the
 * device filter, empty windows and cut lists. The last test compares streak and switches with the
 * db functions that compute them alone.
 */
#include "reports/dashboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/aggregation/day_metrics.hpp"
#include "report_fixture.hpp"

namespace quorlane::reports {
namespace {

// Local wall time of 2024-01-15 in Berlin (UTC+1 in winter); hour 24 is the next midnight.
std::int64_t berlin(int h, int m, int s = 0) { return utc_ms(2024, 1, 15, h - 1, m, s); }

// In winter Berlin is UTC+1, so local midnight is 23:00 UTC of the day before.
const std::int64_t kDayStart = berlin(0, 0);

// Returns the row with only its end time moved, leaving its stored seconds as they were.
TestRow with_span(TestRow row, std::int64_t end) {
  row.end_time = end;
  return row;
}
const std::int64_t kDayEnd = berlin(24, 0);

class DashboardTest : public ::testing::Test {
 protected:
  DashboardTest() : f_("Europe/Berlin", berlin(12, 0)) {}

  DashboardSummary summary(const std::optional<std::string>& device = std::nullopt,
                           std::int64_t start = kDayStart, std::int64_t end = kDayEnd) {
    // On error the test fails and an empty summary is returned so the later checks still run.
    auto result = build_dashboard_summary(f_.db(), start, end, device);
    EXPECT_TRUE(result.has_value()) << result.error();
    return result.value_or(DashboardSummary{});
  }

  ReportFixture f_;
};

TEST_F(DashboardTest, TwoAppsABrowserWithTwoSitesAndAnIdleRow) {
  // Starts ten minutes before local midnight, so 600 of its 1200 s fall in the window.
  f_.insert(active(berlin(0, 0) - 600'000, 1200, "VS Code", "Core Work"));  // 600 s inside
  f_.insert(active(berlin(9, 0), 1800, "VS Code", "Core Work"));
  f_.insert(active(berlin(9, 30), 600, "Google Chrome", "Research & Reading", "github.com"));
  f_.insert(active(berlin(9, 40), 300, "Google Chrome", "Research & Reading", "stackoverflow.com"));
  f_.insert(active(berlin(9, 45), 1800, "VS Code", "Core Work"));
  f_.insert(idle(berlin(10, 15), 600));

  // Active time is 600 + 1800 + 600 + 300 + 1800 = 5100 s, and three switches over about 1.42
  // hours give 2.1 per hour. App shares are of active time (4200 / 5100 = 82.4 %), category shares
  // of active plus idle (4200 / 5700 = 73.7 %), and site shares of browser time (600 / 900 = 66.7
  // %).
  const DashboardSummary s = summary();
  EXPECT_EQ(s.total_active_seconds, 5100);
  EXPECT_EQ(s.total_idle_seconds, 600);
  EXPECT_EQ(s.productive_percentage, 100.0);
  EXPECT_EQ(s.longest_core_work_streak_seconds, 1800);
  EXPECT_EQ(s.context_switches_count, 3);
  EXPECT_EQ(s.context_switching_rate, 2.1);
  EXPECT_EQ(s.total_sessions, 6);
  EXPECT_EQ(s.top_apps,
            (std::vector<AppStat>{{"VS Code", "Core Work", 4200, 82.4, 3},
                                  {"Google Chrome", "Research & Reading", 900, 17.6, 2}}));
  EXPECT_EQ(s.top_categories,
            (std::vector<CategoryStat>{{"Core Work", 4200, 73.7, "#1d4ed8"},
                                       {"Research & Reading", 900, 15.8, "#06b6d4"},
                                       {"Idle", 600, 10.5, "#9ca3af"}}));
  EXPECT_EQ(s.top_websites, (std::vector<WebsiteStat>{{"github.com", 600, 66.7},
                                                      {"stackoverflow.com", 300, 33.3}}));
  ASSERT_EQ(s.hourly.size(), 24u);
  // Hour 9 holds 1800 + 600 + 300 s and the first 900 s of the 09:45 row; its other 900 s and the
  // idle row fall in hour 10.
  EXPECT_EQ(s.hourly[0], (HourlyStat{0, 600, 0, {{"Core Work", 600}}}));
  EXPECT_EQ(s.hourly[9],
            (HourlyStat{9, 3600, 0, {{"Core Work", 2700}, {"Research & Reading", 900}}}));
  EXPECT_EQ(s.hourly[10], (HourlyStat{10, 900, 600, {{"Core Work", 900}}}));
  EXPECT_EQ(s.hourly[11], (HourlyStat{11, 0, 0, {}}));
}

TEST_F(DashboardTest, AnOverfullHourIsCappedWithoutChangingTheTotals) {
  f_.insert(active(berlin(10, 0), 2000, "A", "A"));
  f_.insert(active(berlin(10, 0), 1700, "B", "B"));
  f_.insert(idle(berlin(10, 40), 100));
  const DashboardSummary s = summary();
  // 3700 active seconds in hour 10 are scaled to 3600: 2000 × 3600 / 3700 ≈ 1946 and 1700 × 3600 /
  // 3700 ≈ 1654. The idle 100 s show as 0 in that hour, while the day's totals keep 3700 and 100.
  EXPECT_EQ(s.hourly[10], (HourlyStat{10, 3600, 0, {{"A", 1946}, {"B", 1654}}}));
  EXPECT_EQ(s.total_active_seconds, 3700);
  EXPECT_EQ(s.total_idle_seconds, 100);
}

TEST_F(DashboardTest, TheOpenIntervalAddsItsLivePart) {
  struct Case {
    const char* name;
    std::int64_t open_start;
    std::int64_t flushed;
    std::optional<std::string> device;
    bool paused;
    std::int64_t active;
    std::int64_t sessions;
    std::int64_t streak;
  };
  // The stored row ends at 11:59 and the open interval runs from there to noon, so its 60 live
  // seconds join the 600 s into one 660 s streak. With 30 s already stored the total stays 660, so
  // the stored part is not counted twice. Filtering on another device drops both rows, while a
  // pause or an open interval older than a day drops only the live part.
  const std::vector<Case> cases = {
      {"new live part joins the streak", berlin(11, 59), 0, std::nullopt, false, 660, 2, 660},
      {"checkpointed part is a stored row", berlin(11, 59), 30, std::nullopt, false, 660, 2, 660},
      {"other device", berlin(11, 59), 0, "laptop", false, 0, 0, 0},
      {"paused", berlin(11, 59), 0, std::nullopt, true, 600, 1, 600},
      {"older than a day", berlin(11, 59) - 86'400'001, 0, std::nullopt, false, 600, 1, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportFixture f("Europe/Berlin", berlin(12, 0));
    f.insert(active(berlin(11, 49), 600, "VS Code", "Core Work"));
    // A checkpointed part appears as a stored row holding its flushed seconds.
    if (c.flushed > 0) f.insert(active(c.open_start, c.flushed, "VS Code", "Core Work"));
    f.open(active(c.open_start, 0, "VS Code", "Core Work"), c.flushed);
    if (c.paused) f.pause();
    auto s = build_dashboard_summary(f.db(), kDayStart, kDayEnd, c.device);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->total_active_seconds, c.active);
    EXPECT_EQ(s->total_sessions, c.sessions);
    EXPECT_EQ(s->longest_core_work_streak_seconds, c.streak);
  }
}

// Through a memo, the summary is what a fresh scan gives: while the live part moves, and after
// the store changes, by this connection or by another program.
TEST_F(DashboardTest, AMemoAnswersWhatAFreshScanAnswers) {
  DashboardMemo memo;
  f_.insert(active(berlin(9, 0), 600, "VS Code", "Core Work"));
  f_.open(active(berlin(11, 59), 0, "VS Code", "Core Work"));
  // Each step compares the memo's answer with a fresh build made without a memo.
  const auto same = [&](const char* step, const std::optional<std::string>& device) {
    SCOPED_TRACE(step);
    auto remembered = build_dashboard_summary(f_.db(), kDayStart, kDayEnd, device, &memo);
    ASSERT_TRUE(remembered.has_value()) << remembered.error();
    EXPECT_EQ(*remembered, summary(device));
  };
  same("first asking", std::nullopt);
  // Advancing the clock moves the live part without any stored change.
  f_.clock().advance(30'000);
  same("the live part moved", std::nullopt);
  f_.insert(active(berlin(10, 0), 300, "Chat", "Communication"));
  same("a row stored", std::nullopt);
  same("another device", "laptop");
  same("every device again", std::nullopt);
  // The change is made through another connection, not through f_.db().
  f_.store().exec_elsewhere("UPDATE activity_intervals SET category = 'Communication'");
  same("rows changed by another program", std::nullopt);
}

TEST_F(DashboardTest, EmptyOrBackwardWindowsGiveTheEmptySummary) {
  f_.insert(active(berlin(9, 0), 600, "VS Code", "Core Work"));
  std::string expected =
      R"({"total_active_seconds":0,"total_idle_seconds":0,"productive_percentage":0.0,)"
      R"("longest_core_work_streak_seconds":0,"context_switches_count":0,)"
      R"("context_switching_rate":0.0,"top_apps":[],"top_categories":[],"top_websites":[],)"
      R"("hourly":[)";
  for (int h = 0; h < 24; ++h) {
    if (h > 0) expected += ",";
    expected += R"({"hour":)" + std::to_string(h) +
                R"(,"active_seconds":0,"idle_seconds":0,"categories":{}})";
  }
  expected += R"(],"total_sessions":0})";
  // A backward window, an hour with no rows, and windows at both ends of the int64 range all give
  // the all-zero summary.
  for (const auto& [start, end] :
       std::vector<std::pair<std::int64_t, std::int64_t>>{{kDayEnd, kDayStart},
                                                          {berlin(13, 0), berlin(14, 0)},
                                                          {INT64_MIN, INT64_MIN + 1},
                                                          {INT64_MAX - 1, INT64_MAX}}) {
    std::string out;
    json::Writer w(out);
    serialize_dashboard_summary(w, summary(std::nullopt, start, end));
    EXPECT_EQ(out, expected) << start << " " << end;
  }
}

TEST_F(DashboardTest, ListsAreCutAndTheRemainderPooled) {
  std::int64_t t = berlin(9, 0);
  // This gives 20 sites of 100 s each; below, 30 s of Browser Navigation and 15 apps of 1 to 15 s
  // are added.
  for (int i = 1; i <= 20; ++i, t += 100'000) {
    f_.insert(active(t, 100, "Google Chrome", "Research & Reading",
                     "site" + std::to_string(100 + i) + ".com"));
  }
  f_.insert(active(t, 30, "Google Chrome", "Research & Reading", "Browser Navigation"));
  for (int i = 1; i <= 15; ++i) f_.insert(active(berlin(15, i), i, "App" + std::to_string(i), "X"));

  const DashboardSummary s = summary();
  // Chrome with 2030 s leads and App2 closes the list of 15, so App1's 1 s is cut; sessions count
  // all 36 rows.
  ASSERT_EQ(s.top_apps.size(), 15u);
  EXPECT_EQ(s.top_apps.front().name, "Google Chrome");
  EXPECT_EQ(s.top_apps.back().name, "App2");
  EXPECT_EQ(s.total_sessions, 36);
  ASSERT_EQ(s.top_websites.size(), 15u);
  // Browser time is 2030 s, so each site is 100 / 2030 ≈ 4.9 %. The other six sites and Browser
  // Navigation pool into 630 s, 31.0 %.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(s.top_websites[i].percentage, 4.9);
  EXPECT_EQ(s.top_websites.back(), (WebsiteStat{"Other Websites", 630, 31.0}));
}

TEST_F(DashboardTest, ZeroSecondRowsStillCountAsSessionsAndFillTheirHours) {
  // A row of 0 stored seconds spanning 09:00 to 10:00 adds no active time but fills hour 9: the
  // hourly bucket follows the span while the totals follow the stored seconds.
  TestRow zero = active(berlin(9, 0), 0, "VS Code", "Core Work");
  zero.end_time = berlin(10, 0);
  f_.insert(zero);
  // Its 60 stored seconds all lie before midnight and its span reaches only 400 ms into the day;
  // it still counts as a session and an app.
  f_.insert(
      with_span(active(berlin(0, 0) - 60'000, 60, "Term", "Development"), berlin(0, 0) + 400));
  f_.insert(idle(berlin(11, 0), 60));
  const DashboardSummary s = summary();
  EXPECT_EQ(s.total_active_seconds, 0);
  EXPECT_EQ(s.total_sessions, 3);
  EXPECT_EQ(s.top_apps.size(), 2u);
  EXPECT_EQ(s.hourly[9].active_seconds, 3600);
  EXPECT_EQ(s.total_idle_seconds, 60);
}

TEST_F(DashboardTest, DeviceFilterReadsOnlyThatDevice) {
  TestRow desk = active(berlin(9, 0), 600, "VS Code", "Core Work");
  TestRow laptop = active(berlin(9, 10), 300, "VS Code", "Core Work");
  laptop.device_name = "laptop";
  f_.insert(desk);
  f_.insert(laptop);
  EXPECT_EQ(summary("laptop").total_active_seconds, 300);
  // desk keeps the fixture's default device name.
  EXPECT_EQ(summary(desk.device_name).total_active_seconds, 600);
  EXPECT_EQ(summary().total_active_seconds, 900);
  // The device name must match exactly, case included.
  EXPECT_EQ(summary("Laptop").total_active_seconds, 0);
}

TEST_F(DashboardTest, StreakAndSwitchesFromTheScanMatchTheirOwnQueries) {
  // Core work and chat in turns, some rows idle, some of another device, the chat open now.
  const char* apps[] = {"VS Code", "Chat", "VS Code", "Google Chrome"};
  // Rows start 47 s apart plus up to two minutes of jitter and last 10 to 54 s. Every fourth row,
  // starting at i = 1, is chat, every ninth is idle, and every fifth belongs to the laptop.
  for (std::int64_t i = 0; i < 120; ++i) {
    TestRow row = active(berlin(8, 0) + i * 47'000 + (i % 7) * 20'000, 10 + i % 45, apps[i % 4],
                         i % 4 == 1 ? "Communication" : "Core Work",
                         i % 4 == 3 ? std::optional<std::string>("Docs.rs") : std::nullopt);
    row.is_idle = i % 9 == 0;
    if (i % 5 == 0) row.device_name = "laptop";
    f_.insert(row);
  }
  f_.open(active(berlin(11, 59), 60, "VS Code", "Core Work"));
  // The live piece matches the open interval: VS Code from 11:59 to noon on test-pc.
  db::LivePiece live{"VS Code", std::nullopt, berlin(11, 59), berlin(12, 0), "test-pc"};
  for (const std::optional<std::string>& device :
       {std::optional<std::string>{}, std::optional<std::string>{"laptop"}}) {
    const DashboardSummary s = summary(device);
    const db::MetricScope scope{device, std::nullopt};
    auto conn = f_.db().conn->lock();
    // The open interval belongs to test-pc, so the laptop's streak goes without it.
    std::optional<db::LiveCoreSpan> live_core;
    // Only the unfiltered summary gets the live span for the streak.
    if (!device) live_core = db::LiveCoreSpan{berlin(11, 59), berlin(12, 0)};
    EXPECT_EQ(s.longest_core_work_streak_seconds,
              db::longest_core_work_streak(*conn, kDayStart, kDayEnd, live_core, scope).value());
    const auto switches =
        db::count_context_switches(*conn, kDayStart, kDayEnd, s.total_active_seconds, live, scope)
            .value();
    EXPECT_EQ(s.context_switches_count, switches.count);
    EXPECT_DOUBLE_EQ(s.context_switching_rate, switches.rate_per_hour);
  }
}

}  // namespace
}  // namespace quorlane::reports
