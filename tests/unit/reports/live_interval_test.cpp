/*
 * Tests snapshot_live_interval and add_live_share. The first reports the still-open interval as of
 * a given now; the second folds such a snapshot into window totals. Each case opens one interval
 * in a ReportFixture, optionally with seconds already flushed. It then checks where the live part
 * starts, how many seconds it holds and which website key it is filed under.
 */
#include "reports/live_interval.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "report_fixture.hpp"

namespace quorlane::reports {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;
// One day in milliseconds: the age at which the live interval is cut off unless uncapped.
constexpr std::int64_t kDay = 86'400'000;

TEST(LiveIntervalTest, SnapshotOfTheOpenInterval) {
  struct Case {
    const char* name;
    std::int64_t age_ms;
    std::int64_t flushed;
    bool uncapped;
    bool expected;
    std::int64_t live_start_offset;  // live_start_ms - start_time
    std::int64_t live_seconds;
  };
  // The live part starts after the flushed seconds and runs to now, in whole seconds. For example,
  // 90.5 s old with 60 flushed gives start + 60 s and 30 live seconds; flushed past the age gives
  // 0 live seconds. Older than a day gives nothing unless uncapped, and then the seconds stop at
  // 86400. A start after now gives nothing even when uncapped.
  const std::vector<Case> cases = {
      {"not checkpointed", 90'500, 0, false, true, 0, 90},
      {"checkpointed 60 s", 90'500, 60, false, true, 60'000, 30},
      {"flushed beyond the age", 90'500, 100, false, true, 100'000, 0},
      {"exactly a day", kDay, 0, false, true, 0, 86'400},
      {"a day and a millisecond", kDay + 1, 0, false, false, 0, 0},
      {"a day and a millisecond, uncapped", kDay + 1, 0, true, true, 0, 86'400},
      {"starts after now", -1, 0, true, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportFixture f("UTC", kNow);
    const std::int64_t start = kNow - c.age_ms;
    f.open(active(start, 0, "VS Code", "Core Work"), c.flushed);
    const auto live = snapshot_live_interval(f.db(), kNow, c.uncapped);
    ASSERT_EQ(live.has_value(), c.expected);
    if (!live) continue;
    EXPECT_EQ(live->live_start_ms, start + c.live_start_offset);
    EXPECT_EQ(live->live_seconds, c.live_seconds);
    EXPECT_EQ(live->already_stored, c.flushed > 0);
    EXPECT_EQ(live->interval.app_name, "VS Code");
    // Even when seconds were already flushed, the snapshot carries no row id.
    EXPECT_FALSE(live->interval.id.has_value());
  }
}

TEST(LiveIntervalTest, NothingWhenPausedOrNothingIsOpen) {
  ReportFixture f("UTC", kNow);
  // With nothing open, and again once paused, there is no snapshot even with uncapped set.
  EXPECT_FALSE(snapshot_live_interval(f.db(), kNow, true).has_value());
  f.open(active(kNow - 5000, 0, "VS Code", "Core Work"));
  f.pause();
  EXPECT_FALSE(snapshot_live_interval(f.db(), kNow, true).has_value());
}

TEST(LiveIntervalTest, LiveShareFilesItsSiteByTheReportsRule) {
  ReportFixture f("UTC", kNow);
  struct Case {
    const char* app;
    std::optional<std::string> site;
    std::optional<std::string> dashboard_key;
    std::optional<std::string> long_range_key;
  };
  // Under kWebsiteKey, a browser with no site or with the site Browser Navigation is filed under
  // Other Websites. Under kDomainOnly only a real domain is kept, and otherwise no website entry
  // is made. VS Code with no site gets no entry under either rule.
  const std::vector<Case> cases = {
      {"Google Chrome", "github.com", "github.com", "github.com"},
      {"Google Chrome", std::nullopt, "Other Websites", std::nullopt},
      {"Google Chrome", "Browser Navigation", "Other Websites", std::nullopt},
      {"VS Code", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    f.open(active(kNow - 60'000, 0, c.app, "Research & Reading", c.site));
    const auto live = snapshot_live_interval(f.db(), kNow, false);
    ASSERT_TRUE(live.has_value());
    for (const auto& [rule, key] : {std::pair{LiveSiteRule::kWebsiteKey, c.dashboard_key},
                                    std::pair{LiveSiteRule::kDomainOnly, c.long_range_key}}) {
      // A fresh WindowTotals for each rule, so the 60 seconds and the session count of 1 belong to
      // that single share.
      db::WindowTotals totals;
      add_live_share(totals, *live, 60, rule);
      EXPECT_EQ(totals.active_seconds, 60);
      EXPECT_EQ(totals.apps[c.app].session_count, 1);
      EXPECT_EQ(totals.websites.size(), key ? 1u : 0u) << c.app;
      if (key) {
        EXPECT_EQ(totals.websites[*key], 60);
      }
    }
  }
}

}  // namespace
}  // namespace quorlane::reports
