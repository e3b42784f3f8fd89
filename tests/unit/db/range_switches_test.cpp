/*
 * Checks that a context-switch count built from the daily caches plus the window's edges gives the
 * same count and hourly rate as one walk over the window's rows. The fixture pins Berlin time and
 * a database whose clock reads kNow. Each test inserts rows, fills the daily caches, and calls
 * expect_as_walked, which runs both counts on one locked connection and compares them. One test
 * uses hand-made cases near local midnights, including an open live piece. The other uses a seeded
 * random history and random windows.
 */
#include "db/daily/range_switches.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/daily/daily_cache.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::db {
namespace {

using testing::TestRow;

// Times throughout are milliseconds, so kS is one second.
constexpr std::int64_t kS = 1000;
constexpr const char* kBrowser = "Google Chrome";
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 24 * kHourMs;
// Europe/Berlin: 2026-03-20 00:00 (UTC+1); the clocks go forward on 2026-03-29 at 02:00.
constexpr std::int64_t kMar20 = 1'773'961'200'000;
constexpr std::int64_t kHistoryDays = 14;
// Local midnight starting 2026-03-(20 + n), for n up to the history's length.
constexpr std::int64_t midnight(int n) { return kMar20 + n * kDayMs - (n >= 10 ? kHourMs : 0); }
// 10:00 on the day after the last history day, so every history day lies before now.
constexpr std::int64_t kNow = midnight(kHistoryDays) + 10 * kHourMs;

TestRow row(std::int64_t start, std::int64_t seconds, std::string app,
            std::optional<std::string> site = std::nullopt) {
  TestRow r = testing::span_row(start, seconds, std::move(app), "Core Work");
  r.site_domain = std::move(site);
  return r;
}

// Blocks a minute apart, switching between two applications, over [from, to).
std::vector<TestRow> busy_stretch(std::int64_t from, std::int64_t to) {
  std::vector<TestRow> rows;
  for (std::int64_t t = from; t < to; t += 90 * kS)
    rows.push_back(row(t, 30, t % 2 == 0 ? "A" : "B"));
  return rows;
}

class RangeSwitchesTest : public ::testing::Test {
 protected:
  void insert(const std::vector<TestRow>& rows) {
    auto conn = store_.db().conn->lock();
    for (const TestRow& r : rows) testing::insert_row(*conn, r);
  }

  // A failed ASSERT here returns only from this helper, and the test goes on with whatever caches
  // exist.
  void fill_caches() { ASSERT_TRUE(fill_missing_daily_caches(*store_.db().conn, store_.clock())); }

  // The count from the caches beside one walk over the window's rows.
  void expect_as_walked(std::int64_t lo, std::int64_t hi, std::int64_t active,
                        const std::optional<LivePiece>& live) {
    // Both counts are taken under the same lock, so no write can fall between them.
    auto conn = store_.db().conn->lock();
    const auto walked = count_context_switches(*conn, lo, hi, active, live);
    const auto from_days =
        count_context_switches_over_days(*conn, lo, hi, active, live, local_date_text(kNow));
    ASSERT_TRUE(walked && from_days);
    EXPECT_EQ(from_days->count, walked->count);
    EXPECT_EQ(from_days->rate_per_hour, walked->rate_per_hour);
  }

  // Members are built in declaration order, so the time zone is in place before the database is
  // created.
  testing::ScopedTimeZone tz_{"Europe/Berlin"};
  testing::TestDatabase store_{kNow};
};

// Activity near local midnights, where a day's stored count alone would be wrong, and far from
// them, where it stands for the day's rows.
TEST_F(RangeSwitchesTest, MatchesOneWalkAroundMidnights) {
  struct Case {
    const char* what;
    std::vector<TestRow> rows;
    std::optional<LivePiece> live;
  };
  const std::int64_t m3 = midnight(3);
  // Starts 30 s into day 5 and stays open until kNow.
  const LivePiece live_after{kBrowser, "news.example", midnight(5) + 30 * kS, kNow, "test-pc"};
  // In "blocks the switch gap apart across midnight", A runs from m3 − 90 s to m3 − 60 s and B
  // starts at m3 + 60 s, 120 s after A ends; the two cases after it move B by one millisecond
  // either way.
  const Case cases[] = {
      {"quiet nights", {row(m3 - 3 * kHourMs, 60, "A"), row(m3 + 9 * kHourMs, 60, "B")}, {}},
      {"one block split at midnight",
       {row(m3 - 20 * kHourMs, 30, "B"), row(m3 - 60 * kS, 60, "A"), row(m3, 60, "A"),
        row(m3 + 3 * kHourMs, 30, "B")},
       {}},
      {"a switch across midnight",
       {row(m3 - 4 * kHourMs, 30, "B"), row(m3 - 90 * kS, 60, "A"), row(m3 + 30 * kS, 60, "B")},
       {}},
      {"a row over midnight",
       {row(m3 - 2 * kHourMs, 30, "B"), row(m3 - 30 * kS, 600, "A"), row(m3 + 700 * kS, 60, "B")},
       {}},
      {"blocks just over the switch gap apart",
       {row(m3 - 5 * kHourMs, 30, "B"), row(m3 - 61 * kS, 60, "A"), row(m3 + 60 * kS, 60, "B")},
       {}},
      {"browser sites across midnight",
       {row(m3 - 100 * kS, 90, kBrowser, "a.example"), row(m3 + 5 * kS, 90, kBrowser, "b.example"),
        row(m3 + kHourMs, 60, "Editor")},
       {}},
      {"busy before midnight only",
       {row(m3 - 3 * kHourMs, 30, "B"), row(m3 - 70 * kS, 60, "A"), row(m3 - 8 * kS, 7, "B")},
       {}},
      {"busy after midnight only",
       {row(m3 + 1, 6, "A"), row(m3 + 50 * kS, 60, "B"), row(m3 + 5 * kHourMs, 30, "A")},
       {}},
      {"a block of short rows over midnight",
       {row(m3 - 100 * kS, 30, "B"), row(m3 - 3 * kS, 3, "A"), row(m3 + 1 * kS, 3, "A"),
        row(m3 + 20 * kS, 30, "B")},
       {}},
      {"blocks the switch gap apart across midnight",
       {row(m3 - 2 * kHourMs, 30, "B"), row(m3 - 90 * kS, 30, "A"), row(m3 + 60 * kS, 30, "B")},
       {}},
      {"blocks a millisecond over the switch gap apart",
       {row(m3 - 2 * kHourMs, 30, "B"), row(m3 - 90 * kS, 30, "A"), row(m3 + 60 * kS + 1, 30, "B")},
       {}},
      {"blocks a millisecond under the switch gap apart",
       {row(m3 - 2 * kHourMs, 30, "B"), row(m3 - 90 * kS, 30, "A"), row(m3 + 60 * kS - 1, 30, "B")},
       {}},
      {"busy midnights on days after one another",
       {row(m3 - 40 * kS, 30, "A"), row(m3 + 30 * kS, 30, "B"), row(midnight(4) - 40 * kS, 30, "B"),
        row(midnight(4) + 30 * kS, 30, "A"), row(midnight(5) - 10 * kS, 30, "C")},
       {}},
      {"days busy from end to end", busy_stretch(m3 - 2 * kHourMs, midnight(5) + 2 * kHourMs), {}},
      {"the open interval shortly after a cached day",
       {row(midnight(5) - 2 * kHourMs, 60, "A"),
        row(midnight(5) - 200 * kS, 100, kBrowser, "news.example")},
       live_after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The block releases the lock before insert and fill_caches take it again.
      auto conn = store_.db().conn->lock();
      ASSERT_TRUE(conn->exec_batch("DELETE FROM activity_intervals"));
      clear_daily_caches(*conn);
    }
    insert(c.rows);
    fill_caches();
    // One window covers the whole history and the other days 2 to 6, with different active totals
    // so the rates differ.
    expect_as_walked(midnight(0), midnight(kHistoryDays), 1000, c.live);
    expect_as_walked(midnight(2), midnight(6), 3600, c.live);
  }
}

// Generated weeks of sessions, some running over midnight, against windows of any length and
// position, with and without the open interval.
TEST_F(RangeSwitchesTest, MatchesOneWalkOverGeneratedHistory) {
  // A fixed seed makes the history and windows the same on every run.
  std::mt19937_64 random(31);
  const std::array<std::string, 4> apps{"Editor", "Terminal", kBrowser, "Chat"};
  const std::array<std::optional<std::string>, 3> sites{std::nullopt, "a.example", "B.example"};
  // A zero gap makes rows back to back; the one-hour gap splits sessions apart.
  const std::array<std::int64_t, 7> gaps{0, 2 * kS, 6 * kS, 60 * kS, 119 * kS, 125 * kS, kHourMs};
  std::uniform_int_distribution<std::size_t> pick_app(0, apps.size() - 1);
  std::uniform_int_distribution<std::size_t> pick_site(0, sites.size() - 1);
  std::uniform_int_distribution<std::size_t> pick_gap(0, gaps.size() - 1);
  std::uniform_int_distribution<std::int64_t> seconds(1, 400);
  std::vector<TestRow> rows;
  for (int day = 0; day < kHistoryDays; ++day) {
    // Evening sessions often run past midnight, now and then through the whole next day; the
    // others end well before it.
    const bool evening = day % 3 == 0;
    // Evening sessions start at 23:00 and others at 08:00. Days with day % 6 == 3 are also evening
    // days and last 27 h, crossing two midnights. On day 9, 23:00 falls at midnight(10) because of
    // the clock change, so that session starts exactly at midnight.
    std::int64_t t = midnight(day) + (evening ? 23 * kHourMs : 8 * kHourMs);
    const std::int64_t until = t + (day % 6 == 3 ? 27 * kHourMs
                                    : evening    ? 2 * kHourMs
                                                 : 6 * kHourMs);
    while (t < until) {
      const std::string& app = apps[pick_app(random)];
      TestRow r = row(t, seconds(random), app);
      if (app == kBrowser) r.site_domain = sites[pick_site(random)];
      // Idle rows occur only for Chat, with one chance in seven.
      r.is_idle = pick_gap(random) == 0 && app == "Chat";
      rows.push_back(r);
      t = r.end_time + gaps[pick_gap(random)];
    }
  }
  insert(rows);
  fill_caches();
  std::uniform_int_distribution<int> first_day(0, kHistoryDays - 1);
  std::uniform_int_distribution<std::int64_t> offset(-kHourMs, kHourMs);
  // Windows span whole days from `from` to `to`; lo moves by up to an hour when i % 3 == 1 and hi
  // when i % 4 == 1, so some windows start or end mid-day.
  for (int i = 0; i < 60; ++i) {
    const int from = first_day(random);
    const int to = std::uniform_int_distribution<int>(from + 1, kHistoryDays)(random);
    std::int64_t lo = midnight(from);
    std::int64_t hi = midnight(to);
    if (i % 3 == 1) lo += offset(random);
    if (i % 4 == 1) hi += offset(random);
    std::optional<LivePiece> live;
    // On even i, a live piece starts up to a day before hi and runs one second past it.
    if (i % 2 == 0) {
      const std::int64_t start =
          hi - std::uniform_int_distribution<std::int64_t>(0, kDayMs)(random);
      live = LivePiece{apps[pick_app(random)], sites[pick_site(random)], start, hi + kS, "test-pc"};
    }
    SCOPED_TRACE(std::to_string(lo) + ".." + std::to_string(hi));
    expect_as_walked(lo, hi, 5000, live);
  }
}

}  // namespace
}  // namespace quorlane::db
