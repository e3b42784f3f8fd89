/*
 * Tests the day timeline and the recent list against stored rows and the tracker's open interval.
 * It covers which neighbouring entries of one activity are joined, how rows are clipped to the
 * window, the limit and device filter, which id and title a joined entry keeps, and how the open
 * interval either joins a stored entry or adds a live one. Each case builds a fresh fixture, so
 * ids start at 1.
 */
#include "reports/timeline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "report_fixture.hpp"

namespace quorlane::reports {
namespace {

// Every window below starts here; the fixtures pin UTC, so this is also the local time.
const std::int64_t T = utc_ms(2024, 1, 15, 10, 0);  // 10:00 UTC
constexpr std::int64_t kSec = 1000;
constexpr std::int64_t kHour = 3'600'000;

// (start, end, seconds) of each entry.
using Span = std::tuple<std::int64_t, std::int64_t, std::int64_t>;

std::vector<Span> spans(const std::vector<db::ActivityInterval>& list) {
  std::vector<Span> out;
  out.reserve(list.size());
  for (const auto& e : list) out.emplace_back(e.start_time, e.end_time, e.duration_seconds);
  return out;
}

TestRow with_device(TestRow row, std::string device) {
  row.device_name = std::move(device);
  return row;
}

// Moves only the end, so the span can disagree with duration_seconds.
TestRow with_span(TestRow row, std::int64_t end) {
  row.end_time = end;
  return row;
}

struct TimelineCase {
  const char* name;
  std::vector<TestRow> rows;
  std::vector<Span> timeline;  // window [T, T + 1 h), limit 2000, every device
  std::vector<Span> recent;    // limit 100
};

TEST(TimelineTest, JoinsNeighboursOfTheSameActivity) {
  // Neighbours join across a gap of up to 5,000 ms or an overlap of 3 s. The joined entry sums the
  // seconds (120) while spanning from the first start to the last end (125 s or 117 s). The
  // timeline lists entries oldest first and the recent list newest first. Sites are compared
  // without case for the browser and ignored for other programs. The timeline keeps devices apart.
  const std::vector<TimelineCase> cases = {
      {"5 s gap joins",
       {active(T, 60, "Code", "Core Work"), active(T + 65 * kSec, 60, "Code", "Core Work")},
       {{T, T + 125 * kSec, 120}},
       {{T, T + 125 * kSec, 120}}},
      {"5.001 s gap does not",
       {active(T, 60, "Code", "Core Work"), active(T + 65'001, 60, "Code", "Core Work")},
       {{T, T + 60 * kSec, 60}, {T + 65'001, T + 125'001, 60}},
       {{T + 65'001, T + 125'001, 60}, {T, T + 60 * kSec, 60}}},
      {"3 s overlap joins",
       {active(T, 60, "Code", "Core Work"), active(T + 57 * kSec, 60, "Code", "Core Work")},
       {{T, T + 117 * kSec, 120}},
       {{T, T + 117 * kSec, 120}}},
      {"browser sites differing in case join",
       {active(T, 60, "Google Chrome", "Research", "GitHub.com"),
        active(T + 60 * kSec, 60, "Google Chrome", "Research", "github.com")},
       {{T, T + 120 * kSec, 120}},
       {{T, T + 120 * kSec, 120}}},
      {"browser with and without a site",
       {active(T, 60, "Google Chrome", "Research", "github.com"),
        active(T + 60 * kSec, 60, "Google Chrome", "Research")},
       {{T, T + 60 * kSec, 60}, {T + 60 * kSec, T + 120 * kSec, 60}},
       {{T + 60 * kSec, T + 120 * kSec, 60}, {T, T + 60 * kSec, 60}}},
      {"other program with different sites",
       {active(T, 60, "Code", "Core Work", "a.com"),
        active(T + 60 * kSec, 60, "Code", "Core Work", "b.com")},
       {{T, T + 120 * kSec, 120}},
       {{T, T + 120 * kSec, 120}}},
      {"idle and active stay apart",
       {active(T, 60, "Code", "Core Work"), idle(T + 60 * kSec, 60)},
       {{T, T + 60 * kSec, 60}, {T + 60 * kSec, T + 120 * kSec, 60}},
       {{T + 60 * kSec, T + 120 * kSec, 60}, {T, T + 60 * kSec, 60}}},
      {"two devices: timeline apart, recent joined",
       {active(T, 60, "Code", "Core Work"),
        with_device(active(T + 61 * kSec, 60, "Code", "Core Work"), "laptop")},
       {{T, T + 60 * kSec, 60}, {T + 61 * kSec, T + 121 * kSec, 60}},
       {{T, T + 121 * kSec, 120}}},
      {"clipped at the window start",
       {active(T - 300 * kSec, 600, "Code", "Core Work")},
       {{T, T + 300 * kSec, 300}},
       {{T - 300 * kSec, T + 300 * kSec, 600}}},
      {"span longer than its seconds is cut",
       {with_span(active(T, 10, "Code", "Core Work"), T + 400 * kSec)},
       {{T, T + 10 * kSec, 10}},
       {{T, T + 400 * kSec, 10}}},
      {"zero seconds inside the window", {active(T, 0, "Code", "Core Work")}, {}, {{T, T, 0}}},
      {"overlap of 999 ms",
       {with_span(active(T - 60 * kSec, 60, "Code", "Core Work"), T + 999)},
       {},
       {{T - 60 * kSec, T + 999, 60}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportFixture f("UTC", T + 2 * kHour);
    for (const auto& row : c.rows) f.insert(row);
    // In the window [T, T + 1 h), a row is clipped to the window and cut to its start plus its
    // seconds. An entry with less than one whole second inside is dropped, as with the 999 ms
    // overlap and the 0 s row. The recent list keeps rows whole.
    const auto timeline = query_day_timeline(f.db(), T, T + 3'600'000, 2000, std::nullopt);
    ASSERT_TRUE(timeline.has_value()) << timeline.error();
    EXPECT_EQ(spans(*timeline), c.timeline);
    const auto recent = query_recent_activities(f.db(), 100);
    ASSERT_TRUE(recent.has_value()) << recent.error();
    EXPECT_EQ(spans(*recent), c.recent);
  }
}

TEST(TimelineTest, LimitsAndDeviceFilterApplyToStoredRows) {
  ReportFixture f("UTC", T + 3'600'000);
  f.insert(active(T, 60, "Code", "Core Work"));
  f.insert(active(T + 120 * kSec, 60, "Term", "Development"));
  f.insert(with_device(active(T + 240 * kSec, 60, "Code", "Core Work"), "laptop"));

  // A limit of 1 keeps only the earliest row.
  auto one = query_day_timeline(f.db(), T, T + 3'600'000, 1, std::nullopt);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(spans(*one), (std::vector<Span>{{T, T + 60 * kSec, 60}}));
  auto laptop = query_day_timeline(f.db(), T, T + 3'600'000, 2000, "laptop");
  ASSERT_TRUE(laptop.has_value());
  EXPECT_EQ(spans(*laptop), (std::vector<Span>{{T + 240 * kSec, T + 300 * kSec, 60}}));
  // A recent limit of 0 gives an empty list, not an error.
  auto none = query_recent_activities(f.db(), 0);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  f.open(active(T + 3'000'000, 0, "Code", "Core Work"));
  // With an open interval set, a reversed window and windows at the ends of the int64 range all
  // give empty lists.
  for (const auto& [lo, hi] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {T + 3'600'000, T}, {INT64_MIN, INT64_MIN + 1}, {INT64_MAX - 1, INT64_MAX}}) {
    auto empty = query_day_timeline(f.db(), lo, hi, 2000, std::nullopt);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty()) << lo << " " << hi;
  }
}

// Three touching 600 s rows (ids 1 to 3, titles T1 to T3) join into one 1,800 s entry that carries
// id 3 and title T1.
TEST(TimelineTest, RecentJoinKeepsTheNewestIdentityAndTheOldestTitle) {
  ReportFixture f("UTC", T + 3'600'000);
  for (std::int64_t i = 0; i < 3; ++i) {
    TestRow row = active(T + i * 600 * kSec, 600, "Code", "Core Work");
    row.window_title = "T" + std::to_string(i + 1);
    f.insert(row);
  }
  const auto recent = query_recent_activities(f.db(), 100);
  ASSERT_TRUE(recent.has_value());
  ASSERT_EQ(recent->size(), 1u);
  const auto& entry = recent->front();
  EXPECT_EQ(entry.id, 3);
  EXPECT_EQ(spans(*recent), (std::vector<Span>{{T, T + 1800 * kSec, 1800}}));
  EXPECT_EQ(entry.window_title, "T1");
}

// One open-interval case: its start, the seconds a checkpoint already stored, its app, the pause
// flag, the window end and the device filter. Expected entries are given as (id, start, end,
// seconds).
struct LiveCase {
  const char* name;
  std::int64_t open_start;
  std::int64_t flushed;
  const char* app;
  bool paused;
  std::int64_t window_end;
  std::optional<std::string> device;
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> timeline;
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> recent;
};

TEST(TimelineTest, TheOpenIntervalJoinsOrAddsALiveEntry) {
  // A stored row 10:00..10:10; now is 10:10:32; entries as (id, start, end, seconds).
  const std::int64_t now = T + 632 * kSec;
  const std::int64_t end = T + 3'600'000;
  // With the same app and a 2 s gap, the open interval joins the stored row: 600 + 30 = 630 s
  // under id 1. Another app adds a live entry with id 0. After a 60 s checkpoint, the live entry
  // takes the stored row's id 2 and all 90 s, not 60 + 90. A paused tracker adds nothing. A 25 h
  // interval stays out of the timeline but shows in recent at 90,000 s. An interval starting at T
  // + 602 s misses a window ending at T + 601 s.
  const std::vector<LiveCase> cases = {
      {"same app, not checkpointed",
       now - 30 * kSec,
       0,
       "Code",
       false,
       end,
       std::nullopt,
       {{1, T, now, 630}},
       {{1, T, now, 630}}},
      {"other app",
       now - 30 * kSec,
       0,
       "Term",
       false,
       end,
       std::nullopt,
       {{1, T, T + 600 * kSec, 600}, {0, now - 30 * kSec, now, 30}},
       {{0, now - 30 * kSec, now, 30}, {1, T, T + 600 * kSec, 600}}},
      {"checkpointed 60 s into it",
       now - 90 * kSec,
       60,
       "Term",
       false,
       end,
       std::nullopt,
       {{1, T, T + 600 * kSec, 600}, {2, now - 90 * kSec, now, 90}},
       {{2, now - 90 * kSec, now, 90}, {1, T, T + 600 * kSec, 600}}},
      {"paused",
       now - 30 * kSec,
       0,
       "Term",
       true,
       end,
       std::nullopt,
       {{1, T, T + 600 * kSec, 600}},
       {{1, T, T + 600 * kSec, 600}}},
      {"25 hours old",
       now - 25 * kHour,
       0,
       "Term",
       false,
       end,
       std::nullopt,
       {{1, T, T + 600 * kSec, 600}},
       {{0, now - 25 * kHour, now, 25 * 3600}, {1, T, T + 600 * kSec, 600}}},
      {"window ends before it began",
       now - 30 * kSec,
       0,
       "Term",
       false,
       T + 601 * kSec,
       std::nullopt,
       {{1, T, T + 600 * kSec, 600}},
       {{0, now - 30 * kSec, now, 30}, {1, T, T + 600 * kSec, 600}}},
      {"other device", now - 30 * kSec, 0, "Term", false, end, "laptop", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportFixture f("UTC", now);
    // The stored row ends 2 s before the open interval of the first case starts.
    f.insert(active(T, 600, "Code", "Core Work"));
    // The checkpoint's stored part is inserted as its own row, since open does not write it.
    if (c.flushed > 0) f.insert(active(c.open_start, c.flushed, c.app, "Core Work"));
    f.open(active(c.open_start, 0, c.app, "Core Work"), c.flushed);
    if (c.paused) f.pause();
    const auto timeline = query_day_timeline(f.db(), T, c.window_end, 2000, c.device);
    ASSERT_TRUE(timeline.has_value());
    std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>> got;
    for (const auto& e : *timeline) {
      got.emplace_back(*e.id, e.start_time, e.end_time, e.duration_seconds);
    }
    EXPECT_EQ(got, c.timeline);
    // The recent list takes no device, so the device case stops after the timeline.
    if (c.device) continue;
    const auto recent = query_recent_activities(f.db(), 100);
    ASSERT_TRUE(recent.has_value());
    got.clear();
    for (const auto& e : *recent)
      got.emplace_back(*e.id, e.start_time, e.end_time, e.duration_seconds);
    EXPECT_EQ(got, c.recent);
  }
}

}  // namespace
}  // namespace quorlane::reports
