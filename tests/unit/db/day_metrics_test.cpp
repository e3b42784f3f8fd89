/*
 * Tests the day metrics. longest_core_work_streak and count_context_switches read
 * activity_intervals within a window [lo, hi], with an optional live span and a device scope.
 * classify_day_type, compute_productive_percentage and top_entry_by_seconds work on totals alone.
 * The case tables put each bound to the second or millisecond: 90 s between core pieces, 5 s to
 * join rows and 120 s between switching blocks, the share rounding, and the tie rule for top
 * names. The helpers unwrap each Result with value().
 */
#include "db/aggregation/day_metrics.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

using testing::span_row;
using testing::TestRow;

constexpr std::int64_t kS = 1000;  // one second in ms

// Small builders that copy a span_row and change one field, so a case can stay a single
// initializer.
TestRow with_device(TestRow row, std::string device) {
  row.device_name = std::move(device);
  return row;
}

TestRow with_site(TestRow row, std::optional<std::string> site) {
  row.site_domain = std::move(site);
  return row;
}

TestRow with_end(TestRow row, std::int64_t end_time) {
  row.end_time = end_time;
  return row;
}

TestRow idle(TestRow row) {
  row.is_idle = true;
  return row;
}

class DayMetricsTest : public ::testing::Test {
 protected:
  void insert(const std::vector<TestRow>& rows) {
    auto conn = store_.db().conn->lock();
    for (const TestRow& row : rows) testing::insert_row(*conn, row);
  }

  // Streak length in seconds for the window. The scope defaults to all devices.
  std::int64_t streak(std::int64_t lo, std::int64_t hi, std::optional<LiveCoreSpan> live = {},
                      const MetricScope& scope = {}) {
    auto conn = store_.db().conn->lock();
    return longest_core_work_streak(*conn, lo, hi, live, scope).value();
  }

  // Switch count and per-hour rate. active is the active seconds the rate is divided by.
  ContextSwitches switches(std::int64_t lo, std::int64_t hi, std::int64_t active,
                           const std::optional<LivePiece>& live = {},
                           const MetricScope& scope = {}) {
    auto conn = store_.db().conn->lock();
    return count_context_switches(*conn, lo, hi, active, live, scope).value();
  }

  testing::TestDatabase store_;
};

TEST_F(DayMetricsTest, StreakSumsCoreWorkPiecesAtMostNinetySecondsApart) {
  struct Case {
    const char* what;
    std::vector<TestRow> rows;
    std::int64_t lo, hi;
    std::int64_t expected;
  };
  // Traces: a Communication row between core pieces ends the run although its gap is 60 s. A
  // stored end 200 s against 100 s is read as ending at 100 s, so 191 s is 91 s away. A span only
  // 5 s long keeps its end, leaving a 90 s gap. A Development row ends a Core Work run. An idle
  // row between pieces is skipped and does not break a 60 s gap.
  const std::vector<Case> cases = {
      {"interrupted by communication",
       {span_row(0, 1800, "Editor", "Core Work"), span_row(1800 * kS, 60, "Chat", "Communication"),
        span_row(1860 * kS, 1800, "Editor", "Core Work")},
       0,
       10'000 * kS,
       1800},
      {"gap of exactly 90 s continues",
       {span_row(0, 100, "Editor", "Core Work"), span_row(190 * kS, 100, "Editor", "Core Work")},
       0,
       10'000 * kS,
       200},
      {"gap of 90.001 s breaks",
       {span_row(0, 100, "Editor", "Core Work"),
        span_row(190 * kS + 1, 100, "Editor", "Core Work")},
       0,
       10'000 * kS,
       100},
      {"gap measured from the corrected end",
       {with_end(span_row(0, 100, "Editor", "Core Work"), 200 * kS),
        span_row(191 * kS, 100, "Editor", "Core Work")},
       0,
       10'000 * kS,
       100},
      {"span 5 s longer keeps its end and counts its seconds",
       {with_end(span_row(0, 100, "Editor", "Core Work"), 105 * kS),
        span_row(195 * kS, 100, "Editor", "Core Work")},
       0,
       10'000 * kS,
       200},
      {"row before the window counts its clipped part",
       {span_row(-600 * kS, 1200, "Editor", "Core Work")},
       0,
       10'000 * kS,
       600},
      {"another core category ends the run",
       {span_row(0, 100, "Editor", "Core Work"), span_row(100 * kS, 500, "IDE", "Development"),
        span_row(600 * kS, 100, "Editor", "Core Work")},
       0,
       10'000 * kS,
       100},
      {"idle rows are not read",
       {span_row(0, 100, "Editor", "Core Work"),
        idle(span_row(100 * kS, 60, "Away / Idle", "Idle")),
        span_row(160 * kS, 100, "Editor", "Core Work")},
       0,
       10'000 * kS,
       200},
      {"no core work", {span_row(0, 100, "Chat", "Communication")}, 0, 10'000 * kS, 0},
  };
  for (const Case& c : cases) {
    store_.exec("DELETE FROM activity_intervals");
    insert(c.rows);
    EXPECT_EQ(streak(c.lo, c.hi), c.expected) << c.what;
  }
}

TEST_F(DayMetricsTest, StreakTakesTheLiveSpanAndTheDeviceFilter) {
  // Rows without with_device keep span_row's device, which the scope below calls test-pc.
  insert({span_row(0, 100, "Editor", "Core Work"),
          with_device(span_row(100 * kS, 300, "Editor", "Core Work"), "other-pc")});
  // All devices: the two rows are one run.
  EXPECT_EQ(streak(0, 1000 * kS), 400);
  MetricScope one_device;
  one_device.device_name = "test-pc";
  EXPECT_EQ(streak(0, 1000 * kS, std::nullopt, one_device), 100);
  // The live span continues the run within 90 s, clipped to the window.
  EXPECT_EQ(streak(0, 1000 * kS, LiveCoreSpan{150 * kS, 250 * kS}, one_device), 200);
  // Clipped to the 200 s window, the live span adds only 50 s.
  EXPECT_EQ(streak(0, 200 * kS, LiveCoreSpan{150 * kS, 250 * kS}, one_device), 150);
  // A live span starting 91 s after the stored row begins a run of its own, and its 300 s beat the
  // stored 100 s.
  EXPECT_EQ(streak(0, 1000 * kS, LiveCoreSpan{191 * kS, 491 * kS}, one_device), 300);
  // A live span under one second adds nothing.
  EXPECT_EQ(streak(0, 1000 * kS, LiveCoreSpan{100 * kS, 100 * kS + 999}, one_device), 100);
}

TEST(DayTypeTest, FirstMatchingRuleDecides) {
  struct Case {
    std::int64_t active;
    SecondsByName categories;
    std::string_view expected;
  };
  // 7199 active seconds is still an Offline Day, while 7200 with no categories is Other. Core Work
  // 14399 alone is Other, but 10000 of Core Work with 4400 of Design is Hard Work.
  const Case cases[] = {
      {0, {{"Idle", 500}}, "Other"},
      {-5, {}, "Other"},
      {7199, {{"Core Work", 7000}}, "Offline Day"},
      {7200, {}, "Other"},
      {20000, {{"Core Work", 10000}, {"Design", 4400}}, "Hard Work"},
      {20000, {{"Core Work", 14399}}, "Other"},
      {20000, {{"AI & LLMs", 8100}, {"Knowledge & AI", 8100}}, "Light Day"},
      {20000, {{"Leisure & Social", 7200}, {"Communication", 7200}}, "Other"},
      {20000, {{"Entertainment", 7201}, {"Communication", 7200}}, "Online Day"},
      {12000, {{"Core Work", 5399}, {"Gaming", 6000}, {"Entertainment", 4801}}, "Lazy Work"},
      // One second more of core is no longer lazy; moderate leisure then makes it zen.
      {12000, {{"Core Work", 5400}, {"Gaming", 6000}, {"Entertainment", 4801}}, "Zen Master"},
      {8000, {{"Core Work", 4000}, {"AI & LLMs", 1800}}, "Zen Master"},
      {8000, {{"Core Work", 4000}}, "Other"},
      {8000, {{"Core Work", 4000}, {"AI & LLMs", 1800}, {"Communication", 1799}}, "Other"},
      {8000, {{"Core Work", 4000}, {"AI & LLMs", 7200}}, "Other"},
      {9000, {{"Core Work", 9000}, {"AI & LLMs", 1800}}, "Other"},
      {8000, {{"Productivity", 3600}, {"Research & Reading", 7199}}, "Zen Master"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classify_day_type(c.active, c.categories), c.expected) << c.active;
  }
}

TEST(ProductivePercentageTest, ProductiveShareIsWholeAndCapped) {
  struct Case {
    std::int64_t active;
    SecondsByName categories;
    double expected;
  };
  // Communication counts as productive while Gaming and Entertainment do not, so the second case
  // is 1000 of 2000. More productive seconds than active seconds give 100, and zero active gives
  // 0.
  const Case cases[] = {
      {2000, {{"Core Work", 1000}}, 50.0},
      {2000, {{"Communication", 1000}, {"Gaming", 500}, {"Entertainment", 500}}, 50.0},
      {1000, {{"Core Work", 2000}}, 100.0},
      {0, {{"Core Work", 100}}, 0.0},
      {8, {{"AI / Research", 1}}, 13.0},  // 12.5 rounds away from zero
      {3, {{"Knowledge & AI", 1}}, 33.0},
      {1000, {{"core work", 1000}}, 0.0},  // names compare exactly
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(compute_productive_percentage(c.active, c.categories), c.expected) << c.active;
  }
}

TEST_F(DayMetricsTest, SwitchesCountNeighbouringBlocksOfDifferentActivity) {
  struct Case {
    const char* what;
    std::vector<TestRow> rows;
    std::int64_t expected;
  };
  // The blocks compared: the 3 s B is dropped and the two A blocks around it are the same
  // activity. Browser sites are trimmed and compared without case. For other apps, sites are
  // ignored and app names differing only in case count as one activity. The last case joins A's
  // two 3 s rows 5 s apart into one kept block, while C's rows 5.001 s apart stay 3 s pieces and
  // drop out, leaving A to B as the one switch.
  const std::vector<Case> cases = {
      {"a short block is dropped and its neighbours are not a switch",
       {span_row(0, 10, "A", "x"), span_row(12 * kS, 3, "B", "x"), span_row(17 * kS, 10, "A", "x")},
       0},
      {"browser sites differing only in case and spaces are one block",
       {with_site(span_row(0, 10, "Google Chrome", "x"), "GitHub.com"),
        with_site(span_row(10 * kS, 10, "Google Chrome", "x"), " github.com "),
        span_row(20 * kS, 10, "Editor", "x")},
       1},
      {"browser sites that differ are two blocks",
       {with_site(span_row(0, 10, "Google Chrome", "x"), "github.com"),
        with_site(span_row(10 * kS, 10, "Google Chrome", "x"), "docs.rs")},
       1},
      {"sites of other apps are not compared",
       {with_site(span_row(0, 10, "Editor", "x"), "github.com"),
        with_site(span_row(10 * kS, 10, "editor", "x"), "docs.rs")},
       0},
      {"blocks 120 s apart switch",
       {span_row(0, 10, "A", "x"), span_row(130 * kS, 10, "B", "x")},
       1},
      {"blocks 120.001 s apart do not",
       {span_row(0, 10, "A", "x"), span_row(130 * kS + 1, 10, "B", "x")},
       0},
      {"rows 5 s apart join, 5.001 s apart do not",
       {span_row(0, 3, "A", "x"), span_row(8 * kS, 3, "A", "x"), span_row(11 * kS, 5, "B", "x"),
        span_row(16 * kS, 3, "C", "x"), span_row(24 * kS + 1, 3, "C", "x")},
       1},
  };
  for (const Case& c : cases) {
    store_.exec("DELETE FROM activity_intervals");
    insert(c.rows);
    EXPECT_EQ(switches(0, 100'000 * kS, 0).count, c.expected) << c.what;
  }
}

TEST_F(DayMetricsTest, SwitchRateIsPerActiveHourWithOneDecimal) {
  insert({span_row(0, 10, "A", "x"), span_row(10 * kS, 10, "B", "x"),
          span_row(20 * kS, 10, "A", "x"), span_row(30 * kS, 10, "B", "x")});
  struct Case {
    std::int64_t active;
    double rate;
  };
  // Rate is count over active hours, to one decimal: 3 / 0.5 is 6.0 and 3 / (7000 / 3600) is 1.54,
  // shown as 1.5. At 899 active seconds the rate is 0.
  for (const Case c : {Case{1800, 6.0}, Case{899, 0.0}, Case{900, 12.0}, Case{7000, 1.5}}) {
    const ContextSwitches result = switches(0, 100 * kS, c.active);
    EXPECT_EQ(result.count, 3);
    EXPECT_DOUBLE_EQ(result.rate_per_hour, c.rate) << c.active;
  }
}

TEST_F(DayMetricsTest, LivePieceWidensTheBlockOfItsStoredPart) {
  // B for 10 s, then A whose stored part is 3 s and whose live part reaches 20 s.
  insert({span_row(0, 10, "B", "x"), span_row(10 * kS, 3, "A", "x")});
  LivePiece live{"A", std::nullopt, 10 * kS, 20 * kS, "test-pc"};
  EXPECT_EQ(switches(0, 100 * kS, 0).count, 0);
  // The stored 3 s of A alone is too short to be a block. The live part widens it to 10 s, so B to
  // A is a switch.
  EXPECT_EQ(switches(0, 100 * kS, 0, live).count, 1);
  // The live piece of another device is left out under a device filter.
  MetricScope other_device;
  other_device.device_name = "other-pc";
  live.device_name = "other-pc";
  // Under the other-pc scope the stored test-pc rows are left out, so even a matching live piece
  // has nothing to switch from.
  EXPECT_EQ(switches(0, 100 * kS, 0, live, other_device).count, 0);
  live.device_name = "test-pc";
  EXPECT_EQ(switches(0, 100 * kS, 0, live, other_device).count, 0);
  // A live piece of its own makes a block with its own seconds.
  EXPECT_EQ(switches(0, 100 * kS, 0, LivePiece{"C", std::nullopt, 20 * kS, 30 * kS, "x"}).count, 1);
}

TEST(TopEntryTest, MostSecondsWinTiesGoToTheBytewiseSmallerName) {
  struct Case {
    SecondsByName totals;
    std::string expected;
  };
  // An empty map gives Research & Reading. On a tie, uppercase sorts before lowercase and a prefix
  // before its longer names.
  const Case cases[] = {
      {{}, "Research & Reading"},
      {{{"A", 5}, {"B", 9}}, "B"},
      {{{"B", 5}, {"A", 5}}, "A"},
      {{{"AB", 5}, {"A", 5}}, "A"},
      {{{"a", 5}, {"Z", 5}}, "Z"},
      {{{"\xC3\xA9", 5}, {"z", 5}}, "z"},  // bytes compare unsigned
      {{{"Development", 15}, {"Core Work", 15}}, "Core Work"},
  };
  for (const Case& c : cases) EXPECT_EQ(top_entry_by_seconds(c.totals), c.expected);
}

}  // namespace
}  // namespace quorlane::db
