/*
 * Tests the aggregation rules: how an interval's end is corrected against its stored seconds, how
 * a stored or live row's seconds are clipped to a window, which website key a row is filed under,
 * how shares round, and how local day windows and date text follow the process time zone.
 * Zone-dependent cases set the zone with ScopedTimeZone for the scope of each case. The last
 * fixture runs the window query on a test database and reads rows with read_aggregation_row. It
 * checks that unreadable rows are dropped and that seeking by start with a known longest span
 * reads the same rows as seeking by end.
 */
#include "db/aggregation/aggregation_rules.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/interval_rows.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::db {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;
using testing::ScopedTimeZone;

// The 64-bit limits, used to check that stored values at the extremes do not overflow the
// arithmetic.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Builds a filter for the window from lo to hi and leaves every other field at its default;
// active_only and device narrow the rows the query reads.
WindowFilter window(std::int64_t lo, std::int64_t hi, bool active_only = false,
                    std::optional<std::string> device = std::nullopt) {
  WindowFilter filter;
  filter.lo = lo;
  filter.hi = hi;
  filter.active_only = active_only;
  filter.device_name = std::move(device);
  return filter;
}

// The end becomes start + duration × 1000 only when the span's whole seconds exceed duration + 5:
// 106'000 ms is 106 s > 105, so the end drops to 100'000, while 105'999 ms truncates to 105 s and
// is kept.
TEST(AggregationRulesTest, CorrectedEndShortensOnlyRowsLongerThanTheirSecondsPlusFive) {
  struct Case {
    std::int64_t span_ms, duration, expected_end;
  };
  const Case cases[] = {
      {200'000, 100, 100'000},      // span 200 s for 100 s: corrected
      {105'000, 100, 105'000},      // exactly 5 s more: kept
      {105'999, 100, 105'999},      // whole seconds of the span still 105: kept
      {106'000, 100, 100'000},      // 6 s more: corrected
      {3'600'000, 0, 3'600'000},    // no seconds: never corrected
      {3'600'000, -10, 3'600'000},  // negative seconds: never corrected
      {1'000, 120, 1'000},          // shorter span: kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(corrected_end(0, c.span_ms, c.duration), c.expected_end) << c.span_ms;
  }
  // Stored values at the limits must not overflow.
  EXPECT_EQ(corrected_end(kMin, kMax, 1), kMin + 1000);
  // The line above shows that a span from kMin to kMax, which does not fit in 64 bits, is still
  // corrected to one second. Here the span's whole seconds, about kMax / 1000, are fewer than kMax
  // / 2, so the end stays at kMax; kMax / 2 seconds as milliseconds would not fit in 64 bits.
  EXPECT_EQ(corrected_end(0, kMax, kMax / 2), kMax);
}

// Overlap is cut to whole seconds: the row 0..1'200'000 against hi 599'999 overlaps 599'999 ms,
// giving 599. The two functions differ only where a row overlaps but counts nothing; there the
// dashboard gives 0 and counted_seconds gives nullopt.
TEST(AggregationRulesTest, CountedSecondsClipsToTheWindow) {
  struct Case {
    const char* what;
    std::int64_t start, end, duration, lo, hi;
    // nullopt means the row is left out of the window entirely.
    std::optional<std::int64_t> seconds;    // counted_seconds
    std::optional<std::int64_t> dashboard;  // dashboard_counted_seconds
  };
  const Case cases[] = {
      {"inside counts stored seconds", 10'000, 110'000, 120, 0, 1'000'000, 120, 120},
      {"crossing the end truncates", 0, 1'200'000, 1200, -600'000, 599'999, 599, 599},
      {"crossing the start", 0, 1'200'000, 1200, 600'000, 2'000'000, 600, 600},
      {"zero seconds inside counts nothing", 0, 3'600'000, 0, 0, 4'000'000, std::nullopt, 0},
      {"zero seconds crossing counts the span", 0, 3'600'000, 0, 1'800'000, 9'000'000, 1800, 1800},
      {"negative seconds inside", 0, 10'000, -5, 0, 20'000, std::nullopt, 0},
      {"overlap under a second", 0, 10'000, 10, 9'001, 20'000, std::nullopt, 0},
      {"touching the window", 0, 10'000, 10, 10'000, 20'000, std::nullopt, std::nullopt},
      {"empty window", 0, 10'000, 10, 5'000, 5'000, std::nullopt, std::nullopt},
      {"reversed window", 0, 10'000, 10, 8'000, 2'000, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto counted = counted_seconds(c.start, c.end, c.duration, c.lo, c.hi);
    ASSERT_EQ(counted.has_value(), c.seconds.has_value()) << c.what;
    if (counted) {
      EXPECT_EQ(counted->seconds, *c.seconds) << c.what;
    }
    const auto dashboard = dashboard_counted_seconds(c.start, c.end, c.duration, c.lo, c.hi);
    ASSERT_EQ(dashboard.has_value(), c.dashboard.has_value()) << c.what;
    if (dashboard) {
      EXPECT_EQ(dashboard->seconds, *c.dashboard) << c.what;
    }
  }
  // A row crossing the window's start comes back with its start clipped to lo; its end is within
  // the window and stays.
  const auto clipped = counted_seconds(0, 1'200'000, 1200, 600'000, 2'000'000);
  ASSERT_TRUE(clipped);
  EXPECT_EQ(clipped->start_ms, 600'000);
  EXPECT_EQ(clipped->end_ms, 1'200'000);
}

// The first day's hi is its last millisecond, so the piece before midnight is 599'999 ms and
// truncates to 599, while the piece after it gives a full 600.
TEST(AggregationRulesTest, RowAcrossLocalMidnightCountsInBothDays) {
  const ScopedTimeZone tz("Europe/Berlin");
  // 2026-01-15 23:50:00 to 2026-01-16 00:10:00 local.
  const std::int64_t start = 1'768'517'400'000, end = 1'768'518'600'000;
  const DayWindow first = local_day_window(year_month_day{year{2026}, month{1}, day{15}});
  const DayWindow second = local_day_window(year_month_day{year{2026}, month{1}, day{16}});
  ASSERT_TRUE(first.lo && first.hi && second.lo && second.hi);
  EXPECT_EQ(counted_seconds(start, end, 1200, *first.lo, *first.hi)->seconds, 599);
  EXPECT_EQ(counted_seconds(start, end, 1200, *second.lo, *second.hi)->seconds, 600);
  EXPECT_EQ(local_date_text(start), "2026-01-15");
  EXPECT_EQ(local_date_text(end), "2026-01-16");
}

// The live end is now unless now runs more than five seconds past live_start + live_seconds ×
// 1000. In the case starting at 1'000 with 30 s and now 31'500, the overlap is 30'500 ms, giving
// 30. With 10 s and now 100'000 the end is corrected to 10'000.
TEST(AggregationRulesTest, LivePieceCountsWholeSecondsOfItsOverlap) {
  struct Case {
    const char* what;
    std::int64_t live_start, live_seconds, now, lo, hi;
    std::optional<std::int64_t> seconds;
  };
  const Case cases[] = {
      {"inside counts live seconds", 1'000, 30, 31'500, 0, 100'000, 30},
      {"overlap of 999 ms", 0, 60, 60'000, 59'001, 100'000, std::nullopt},
      {"overlap of 1000 ms", 0, 60, 60'000, 59'000, 100'000, 1},
      {"corrected end", 0, 10, 100'000, 0, 1'000'000, 10},
      {"corrected end before lo", 0, 10, 100'000, 50'000, 1'000'000, std::nullopt},
      {"no live seconds", 0, 0, 60'000, 0, 100'000, std::nullopt},
      {"now not after lo", 0, 60, 60'000, 60'000, 100'000, std::nullopt},
      {"starts at hi", 100'000, 60, 160'000, 0, 100'000, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto counted = counted_live_seconds(c.live_start, c.live_seconds, c.now, c.lo, c.hi);
    ASSERT_EQ(counted.has_value(), c.seconds.has_value()) << c.what;
    if (counted) {
      EXPECT_EQ(counted->seconds, *c.seconds) << c.what;
    }
  }
  const auto corrected = counted_live_seconds(0, 10, 100'000, 0, 1'000'000);
  ASSERT_TRUE(corrected);
  EXPECT_EQ(corrected->end_ms, 10'000);
}

// The exact text "Browser Navigation" is filed under Other Websites for any app. A missing or
// blank site, Unicode spaces included, is filed there only for the browser apps in these cases and
// gives no key otherwise. Any other site is kept as written, with no trimming and no case folding.
TEST(AggregationRulesTest, WebsiteKeyFilesRowsByDomainOrOtherWebsites) {
  struct Case {
    const char* app;
    std::optional<std::string> site;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"Google Chrome", "github.com", "github.com"},
      {"Google Chrome", "Browser Navigation", "Other Websites"},
      {"Google Chrome", std::nullopt, "Other Websites"},
      {"Google Chrome", "   ", "Other Websites"},
      {"Google Chrome", "\xE2\x80\x83", "Other Websites"},  // an em space is blank too
      {"Terminal", std::nullopt, std::nullopt},
      {"Terminal", "  ", std::nullopt},
      {"Terminal", "Browser Navigation", "Other Websites"},
      {"Terminal", " docs.rs", " docs.rs"},
      {"Google Chrome", "GitHub.com", "GitHub.com"},
      {"Google Chrome", "browser navigation", "browser navigation"},
      {"GNOME Web", std::nullopt, "Other Websites"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(website_key(c.app, c.site), c.key) << c.app << " / " << c.site.value_or("(none)");
  }
}

// One decimal, halves away from zero: 1/16 is 6.25 and gives 6.3, and -1/16 gives -6.3. A whole of
// zero or below gives 0.
TEST(AggregationRulesTest, SharePercentageRoundsHalvesAwayFromZero) {
  struct Case {
    std::int64_t part, whole;
    double expected;
  };
  const Case cases[] = {{1, 3, 33.3},   {2, 3, 66.7},  {1, 8, 12.5},     {1, 16, 6.3},
                        {5, 0, 0.0},    {5, -10, 0.0}, {300, 800, 37.5}, {200, 800, 25.0},
                        {-1, 16, -6.3}, {3, 3, 100.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(share_percentage(c.part, c.whole), c.expected) << c.part << "/" << c.whole;
  }
}

// lo is the first millisecond of the local day and hi its last, both inclusive. For the Berlin
// spring day, hi - lo + 1 is 82'800'000 ms, which is 23 hours, and the autumn day gives 25 hours.
// A local midnight that never happened leaves lo empty.
TEST(AggregationRulesTest, LocalDayWindowFollowsTheZoneAcrossClockChanges) {
  struct Case {
    const char* zone;
    year_month_day date;
    std::optional<std::int64_t> lo, hi;
  };
  const Case cases[] = {
      // Berlin: an ordinary day, the 23-hour spring day and the 25-hour autumn day.
      {"Europe/Berlin", year{2026} / 6 / 15, 1'781'474'400'000, 1'781'560'799'999},
      {"Europe/Berlin", year{2026} / 3 / 29, 1'774'738'800'000, 1'774'821'599'999},
      {"Europe/Berlin", year{2026} / 10 / 25, 1'792'879'200'000, 1'792'969'199'999},
      // Sao Paulo skipped local midnight on 2018-11-04: no start.
      {"America/Sao_Paulo", year{2018} / 11 / 4, std::nullopt, 1'541'383'199'999},
      // ...and repeated the last hour of 2019-02-16: the end is the later instant.
      {"America/Sao_Paulo", year{2019} / 2 / 16, 1'550'282'400'000, 1'550'372'399'999},
      // Havana repeated the first hour of 2025-11-02: the start is the earlier instant.
      {"America/Havana", year{2025} / 11 / 2, 1'762'056'000'000, 1'762'145'999'999},
      {"UTC", year{2024} / 3 / 9, 1'709'942'400'000, 1'710'028'799'999},
  };
  for (const Case& c : cases) {
    const ScopedTimeZone tz(c.zone);
    const DayWindow window = local_day_window(c.date);
    EXPECT_EQ(window.lo, c.lo) << c.zone << " " << local_date_text(c.date);
    EXPECT_EQ(window.hi, c.hi) << c.zone << " " << local_date_text(c.date);
  }
}

// The instant is read in the zone set for the case, so the same millisecond can fall on different
// dates in different zones; the instant -1 falls on the day before the epoch.
TEST(AggregationRulesTest, LocalDateTextUsesLocalCalendarDate) {
  struct Case {
    const char* zone;
    std::int64_t instant;
    const char* text;
  };
  const Case cases[] = {
      {"UTC", 1'709'942'400'000, "2024-03-09"},
      {"UTC", 1'709'942'399'999, "2024-03-08"},
      {"Europe/Berlin", 1'774'738'800'000, "2026-03-29"},  // local midnight
      {"Europe/Berlin", 1'774'738'799'999, "2026-03-28"},  // a millisecond before
      {"Europe/Berlin", 1'792'969'199'999, "2026-10-25"},  // end of the 25-hour day
      {"Europe/Berlin", 1'792'969'200'000, "2026-10-26"},
      {"America/Havana", 1'762'059'600'000, "2025-11-02"},  // repeated midnight, second time
      {"UTC", -1, "1969-12-31"},
  };
  for (const Case& c : cases) {
    const ScopedTimeZone tz(c.zone);
    EXPECT_EQ(local_date_text(c.instant), c.text) << c.zone << " " << c.instant;
  }
  // The overload taking a calendar date pads the year to four digits.
  EXPECT_EQ(local_date_text(year{987} / 1 / 2), "0987-01-02");
}

// Idle rows add only to idle_seconds and stay out of categories and apps. Each add counts as one
// session of its app. Of the 200 Chrome seconds, the 50 with no site go to Other Websites. Core
// Work's 300 of all 800 seconds gives 37.5.
TEST(AggregationRulesTest, WindowTotalsSplitIdleFromActiveSeconds) {
  auto row = [](std::string app, std::string category, std::optional<std::string> site, bool idle) {
    AggregationRow r;
    r.app_name = std::move(app);
    r.category = std::move(category);
    r.site_domain = std::move(site);
    r.is_idle = idle;
    return r;
  };
  WindowTotals totals;
  totals.add(row("Editor", "Core Work", std::nullopt, false), 300);
  totals.add(row("Editor", "Development", std::nullopt, false), 100);
  totals.add(row("Google Chrome", "Research & Reading", "docs.rs", false), 150);
  totals.add(row("Google Chrome", "Research & Reading", std::nullopt, false), 50);
  totals.add(row("Away / Idle", "Idle", std::nullopt, true), 200);

  EXPECT_EQ(totals.active_seconds, 600);
  EXPECT_EQ(totals.idle_seconds, 200);
  EXPECT_EQ(totals.categories,
            (SecondsByName{{"Core Work", 300}, {"Development", 100}, {"Research & Reading", 200}}));
  EXPECT_EQ(totals.apps.size(), 2u);
  EXPECT_EQ(totals.apps["Editor"].total_seconds, 400);
  EXPECT_EQ(totals.apps["Editor"].session_count, 2);
  EXPECT_EQ(totals.apps["Editor"].categories,
            (SecondsByName{{"Core Work", 300}, {"Development", 100}}));
  EXPECT_EQ(totals.websites, (SecondsByName{{"docs.rs", 150}, {"Other Websites", 50}}));
  EXPECT_DOUBLE_EQ(
      share_percentage(totals.categories["Core Work"], totals.active_seconds + totals.idle_seconds),
      37.5);
  EXPECT_DOUBLE_EQ(
      share_percentage(totals.idle_seconds, totals.active_seconds + totals.idle_seconds), 25.0);
}

// Runs the window query ordered by start then id and returns the start of each row that reads, so
// two filters can be compared by the rows they return.
class AggregationRowsTest : public ::testing::Test {
 protected:
  std::vector<std::int64_t> starts_of(const WindowFilter& filter) {
    // The connection stays locked while the statement is prepared and stepped.
    auto conn = store_.db().conn->lock();
    auto stmt =
        prepare_window_query(*conn, kAggregationColumns, filter, "ORDER BY start_time ASC, id ASC");
    EXPECT_TRUE(stmt.has_value()) << stmt.error();
    std::vector<std::int64_t> starts;
    // Stepping stops on an error as well as when no rows are left.
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      if (auto row = read_aggregation_row(*stmt)) starts.push_back(row->start_time);
    }
    return starts;
  }

  testing::TestDatabase store_;
};

// The rows at 1100 (app name stored as a blob), 1200.5 (real start), 1300 (is_idle of 4294967296)
// and 1400 (site not valid UTF-8) are skipped. The row with is_idle 2 is read but not as idle.
TEST_F(AggregationRowsTest, UnreadableRowsAreSkipped) {
  store_.exec(
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, site_domain, category, is_idle) VALUES "
      "(1000, 2000, 1, 'p', 'A', 't', NULL, 'Core Work', 0),"
      "(1100, 2000, 1, 'p', x'41', 't', NULL, 'Core Work', 0),"
      "(1200.5, 2000, 1, 'p', 'A', 't', NULL, 'Core Work', 0),"
      "(1300, 2000, 1, 'p', 'A', 't', NULL, 'Core Work', 4294967296),"
      "(1400, 2000, 1, 'p', 'A', 't', CAST(x'ff' AS TEXT), 'Core Work', 0),"
      "(1500, 2000, 1, 'p', 'A', 't', 'x.org', 'Core Work', 2),"
      "(1600, 2000, 1, 'p', 'A', 't', NULL, 'Idle', 1)");
  auto conn = store_.db().conn->lock();
  auto stmt = prepare_window_query(*conn, kAggregationColumns, window(0, 10'000),
                                   "ORDER BY start_time ASC");
  ASSERT_TRUE(stmt.has_value()) << stmt.error();
  std::vector<AggregationRow> rows;
  for (auto more = stmt->step(); more && *more; more = stmt->step()) {
    if (auto row = read_aggregation_row(*stmt)) rows.push_back(*row);
  }
  // The three kept rows start at 1000, 1500 and 1600.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].start_time, 1000);
  EXPECT_EQ(rows[1].site_domain, "x.org");
  EXPECT_FALSE(rows[1].is_idle);  // only exactly 1 is idle
  EXPECT_TRUE(rows[2].is_idle);
}

TEST_F(AggregationRowsTest, SeekingByStartAndByEndReadTheSameRows) {
  {
    // Scoped so the lock is released before the span is measured and the queries run.
    auto conn = store_.db().conn->lock();
    auto row = [](std::int64_t start, std::int64_t end, bool idle, const char* device) {
      testing::TestRow r;
      r.start_time = start;
      r.end_time = end;
      // The stored seconds equal the span, so no end here is corrected.
      r.duration_seconds = (end - start) / 1000;
      r.is_idle = idle;
      r.device_name = device;
      return r;
    };
    for (const auto& r : {row(0, 10'000, false, "a"), row(5'000, 95'000, false, "b"),
                          row(50'000, 60'000, true, "a"), row(89'000, 91'000, false, "a"),
                          row(99'000, 100'000, false, "a"), row(100'000, 110'000, false, "a"),
                          row(-50'000, 200'000, false, "b")}) {
      testing::insert_row(*conn, r);
    }
  }
  // The row from -50'000 to 200'000 makes the longest span 250'000.
  std::optional<std::int64_t> span;
  {
    auto conn = store_.db().conn->lock();
    span = longest_row_span(*conn);
  }
  ASSERT_EQ(span, 250'000);
  // Every pairing of the active-only and device filters must read the same rows whether the query
  // seeks by end or uses the known longest span to seek by start.
  for (const bool active : {false, true}) {
    for (const auto& device : {std::optional<std::string>{}, std::optional<std::string>{"a"}}) {
      WindowFilter by_end = window(10'000, 100'000, active, device);
      // Tells the query not to use a known span, so it seeks by end.
      by_end.use_known_span = false;
      WindowFilter by_start = by_end;
      by_start.longest_row_span = span;
      EXPECT_EQ(starts_of(by_end), starts_of(by_start));
    }
  }
  // The row ending exactly at lo (0..10'000) and the row starting exactly at hi (100'000) are left
  // out, while the long row starting before lo is kept.
  EXPECT_EQ(starts_of(window(10'000, 100'000)),
            (std::vector<std::int64_t>{-50'000, 5'000, 50'000, 89'000, 99'000}));
  // Of device "a", the idle row at 50'000 is dropped and the row ending at lo is left out, leaving
  // two.
  EXPECT_EQ(starts_of(window(10'000, 100'000, true, "a")),
            (std::vector<std::int64_t>{89'000, 99'000}));
}

}  // namespace
}  // namespace quorlane::db
