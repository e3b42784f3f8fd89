/*
 * Checks split_into_local_hours against hand-worked spans. Each case sets the process time zone
 * with ScopedTimeZone, spreads one span over a fresh empty_hours() table and compares the nonzero
 * active seconds per local hour. The cases cover dropped sub-second pieces, cutting a span to its
 * stated seconds, a half-hour offset zone, one-hour and half-hour clock changes both ways, and
 * empty and reversed spans. Separate tests cover idle versus category routing and instants past
 * the calendar.
 */
#include "reports/hourly_split.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "report_fixture.hpp"
#include "support/test_support.hpp"

namespace quorlane::reports {
namespace {

// Active seconds per hour that received any.
std::map<std::uint32_t, std::int64_t> active_by_hour(const std::vector<HourlyStat>& hours) {
  // Hours with zero active seconds are left out, so an expected map lists only the hours a span
  // reaches, and an empty map means nothing was added anywhere.
  std::map<std::uint32_t, std::int64_t> out;
  for (const auto& h : hours) {
    if (h.active_seconds != 0) out[h.hour] = h.active_seconds;
  }
  return out;
}

// One span and its expected result: seconds is the count handed to the split, and expected maps
// each local hour to its active seconds.
struct SplitCase {
  const char* name;
  const char* tz;
  std::int64_t start_ms;
  std::int64_t end_ms;
  std::int64_t seconds;
  std::map<std::uint32_t, std::int64_t> expected;
};

TEST(HourlySplitTest, SpreadsSpansOverLocalHours) {
  // Worked numbers: 10:59:59.4 to 11:00:10 with 11 seconds drops the 0.6 s before the hour, so
  // hour 11 gets 10. 60 seconds over a two-hour span all land in hour 9, so they are placed from
  // the start. 0 seconds takes the span's full length, 3600 here. Kolkata is UTC+5:30, so 04:00 to
  // 05:00 UTC is 09:30 to 10:30 local, half in each hour.
  const std::vector<SplitCase> cases = {
      {"sub-second piece before the hour is dropped",
       "UTC",
       utc_ms(2024, 1, 15, 10, 59, 59, 400),
       utc_ms(2024, 1, 15, 11, 0, 10),
       11,
       {{11, 10}}},
      {"three hours",
       "UTC",
       utc_ms(2024, 1, 15, 9, 30),
       utc_ms(2024, 1, 15, 11, 15),
       6300,
       {{9, 1800}, {10, 3600}, {11, 900}}},
      {"span cut to its seconds",
       "UTC",
       utc_ms(2024, 1, 15, 9, 30),
       utc_ms(2024, 1, 15, 11, 30),
       60,
       {{9, 60}}},
      {"zero seconds keep the whole span",
       "UTC",
       utc_ms(2024, 1, 15, 9, 0),
       utc_ms(2024, 1, 15, 10, 0),
       0,
       {{9, 3600}}},
      {"offset zone",
       "Asia/Kolkata",
       utc_ms(2024, 1, 15, 4, 0),
       utc_ms(2024, 1, 15, 5, 0),
       3600,
       {{9, 1800}, {10, 1800}}},
      // Berlin 2026-03-29: 02:00 local becomes 03:00; 01:30 to 03:30 local is one real hour.
      {"clock set forward",
       "Europe/Berlin",
       utc_ms(2026, 3, 29, 0, 30),
       utc_ms(2026, 3, 29, 1, 30),
       3600,
       {{1, 1800}, {3, 1800}}},
      // Berlin 2026-10-25: 03:00 local goes back to 02:00; hour 2 is lived twice. The walk used
      // to stop at the repeated hour and spread nothing of this span.
      {"clock set back, start before the change",
       "Europe/Berlin",
       utc_ms(2026, 10, 24, 23, 30),
       utc_ms(2026, 10, 25, 3, 0),
       12600,
       {{1, 1800}, {2, 7200}, {3, 3600}}},
      // 01:30 CEST to 04:30 CET on 27 Oct 2024.
      {"clock set back, whole night",
       "Europe/Berlin",
       utc_ms(2024, 10, 26, 23, 30),
       utc_ms(2024, 10, 27, 3, 30),
       14400,
       {{1, 1800}, {2, 7200}, {3, 3600}, {4, 1800}}},
      // Lord Howe Island moves by half an hour: 02:00 becomes 02:30 (2024-10-06), and 02:00
      // goes back to 01:30 (2024-04-07), so hour 1 then lasts ninety minutes.
      {"half-hour change forward",
       "Australia/Lord_Howe",
       utc_ms(2024, 10, 5, 14, 30),  // 01:00 +10:30
       utc_ms(2024, 10, 5, 16, 0),   // 03:00 +11
       5400,
       {{1, 3600}, {2, 1800}}},
      {"half-hour change back",
       "Australia/Lord_Howe",
       utc_ms(2024, 4, 6, 14, 0),   // 01:00 +11
       utc_ms(2024, 4, 6, 16, 30),  // 03:00 +10:30
       9000,
       {{1, 5400}, {2, 3600}}},
      {"clock set back, start in the second pass",
       "Europe/Berlin",
       utc_ms(2026, 10, 25, 1, 15),
       utc_ms(2026, 10, 25, 3, 30),
       8100,
       {{2, 2700}, {3, 3600}, {4, 1800}}},
      {"empty span", "UTC", utc_ms(2024, 1, 15, 9, 0), utc_ms(2024, 1, 15, 9, 0), 0, {}},
      {"end before start", "UTC", utc_ms(2024, 1, 15, 10, 0), utc_ms(2024, 1, 15, 9, 0), 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The zone scope ends with each iteration and every case gets its own table, so one case's
    // zone or totals never reach the next.
    testing::ScopedTimeZone tz(c.tz);
    auto hours = empty_hours();
    split_into_local_hours(c.start_ms, c.end_ms, c.seconds, false, "Development", hours);
    EXPECT_EQ(active_by_hour(hours), c.expected);
  }
}

TEST(HourlySplitTest, IdleSecondsGoToIdleAndActiveToTheCategory) {
  testing::ScopedTimeZone tz("UTC");
  auto hours = empty_hours();
  // The idle span crosses 10:00 and is cut into 600 idle seconds per hour. The two Gaming spans
  // add up in hour 9 (600 + 300 = 900) under both active seconds and their category. The idle span
  // adds no category to hour 10.
  split_into_local_hours(utc_ms(2024, 1, 15, 9, 50), utc_ms(2024, 1, 15, 10, 10), 1200, true,
                         "Idle", hours);
  split_into_local_hours(utc_ms(2024, 1, 15, 9, 0), utc_ms(2024, 1, 15, 9, 10), 600, false,
                         "Gaming", hours);
  split_into_local_hours(utc_ms(2024, 1, 15, 9, 20), utc_ms(2024, 1, 15, 9, 25), 300, false,
                         "Gaming", hours);
  EXPECT_EQ(hours[9].idle_seconds, 600);
  EXPECT_EQ(hours[10].idle_seconds, 600);
  EXPECT_EQ(hours[9].active_seconds, 900);
  EXPECT_EQ(hours[9].categories, (SecondsMap{{"Gaming", 900}}));
  EXPECT_TRUE(hours[10].categories.empty());
}

TEST(HourlySplitTest, TimesBeyondTheCalendarAddNothing) {
  testing::ScopedTimeZone tz("UTC");
  auto hours = empty_hours();
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  // The span ends at the largest int64 millisecond, far past any representable date. The split
  // must then add nothing to any hour.
  split_into_local_hours(huge - 10'000, huge, 0, false, "Other", hours);
  EXPECT_EQ(active_by_hour(hours), (std::map<std::uint32_t, std::int64_t>{}));
}

}  // namespace
}  // namespace quorlane::reports
