#include "db/daily/cache_warmup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/intervals/recorded_data.hpp"
#include "db/intervals/row_span.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::db {
namespace {

using testing::insert_row;
using testing::span_row;
using testing::TestDatabase;
using testing::TestRow;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 24 * kHourMs;
// Europe/Berlin: 2026-03-10 00:00 (UTC+1); the clocks go forward on 2026-03-29 at 02:00.
constexpr std::int64_t kMar10 = 1'773'097'200'000;
constexpr std::int64_t kMar29 = kMar10 + 19 * kDayMs;
constexpr std::int64_t kMar30 = kMar29 + 23 * kHourMs;
constexpr std::int64_t kApr2Noon = kMar30 + 3 * kDayMs + 12 * kHourMs;

// Local time on a day starting at `day` (UTC+1 before the 29th's change).
constexpr std::int64_t at(std::int64_t day, int hour, int minute = 0) {
  return day + std::int64_t{hour * 60 + minute} * 60'000;
}

std::string insert_sql(const std::string& id, const std::string& start, const std::string& end) {
  return "INSERT INTO activity_intervals (id, start_time, end_time, duration_seconds, "
         "process_name, app_name, window_title, category) VALUES (" +
         id + ", " + start + ", " + end + ", 1, 'p', 'A', 't', 'Other')";
}

// Writes run by the pause hook: the n-th pause (from 1) runs writes[n], with the lock released.
struct PauseWrites {
  std::map<int, std::function<void()>> writes;
  int pauses = 0;
  void operator()() {
    ++pauses;
    if (auto it = writes.find(pauses); it != writes.end()) it->second();
  }
};

// Rows 1..10 with spans of 1..10 s, but row 4 spans 50 s, and `more`; then opened again, as the
// program finds them at its start: nothing known of their spans.
void seed_spans(TestDatabase& store, const std::string& more = "") {
  for (int id = 1; id <= 10; ++id) {
    const std::int64_t span = id == 4 ? 50'000 : id * 1000;
    store.exec(insert_sql(std::to_string(id), "1000000", std::to_string(1'000'000 + span)));
  }
  if (!more.empty()) store.exec(more);
  store.reopen();
}

std::optional<std::int64_t> walk_in_slices(TestDatabase& store, PauseWrites& hook) {
  WarmupPace pace;
  pace.rows_per_step = 3;
  pace.pause = std::ref(hook);
  EXPECT_TRUE(learn_longest_row_span(*store.db().conn, pace));
  return store.db().conn->lock()->row_span_bound().longest;
}

class RowSpanWalkTest : public ::testing::Test {
 protected:
  RowSpanWalkTest() { seed_spans(store_); }

  std::optional<std::int64_t> scanned() { return longest_row_span(*store_.db().conn->lock()); }

  testing::ScopedTimeZone tz_{"Europe/Berlin"};
  TestDatabase store_{kApr2Noon};
};

// Writes made between two slices, behind the walk or ahead of it, leave the learned bound equal
// to one walk over the table as it ends (or, for a clear, to the rows written after it).
TEST(RowSpanWalk, GivesTheFullWalksAnswerWhateverIsWrittenBetweenSlices) {
  struct Case {
    const char* what;
    std::map<int, std::function<void(TestDatabase&)>> writes;  // by pause
    std::int64_t expected;
  };
  const auto exec = [](const std::string& sql) {
    return [sql](TestDatabase& store) { store.exec(sql); };
  };
  const Case cases[] = {
      {"no writes", {}, 50'000},
      {"a longer row inserted ahead of the walk",
       {{1, exec(insert_sql("NULL", "0", "70000"))}},
       70'000},
      {"a longer row inserted behind the walk",
       {{2, exec("DELETE FROM activity_intervals WHERE id = 1; " + insert_sql("1", "0", "80000"))}},
       80'000},
      {"a row already read updated to a longer span",
       {{2, exec("UPDATE activity_intervals SET end_time = end_time + 90000 WHERE id = 2")}},
       92'000},
      {"a row not yet read updated to a longer span",
       {{1, exec("UPDATE activity_intervals SET start_time = 0 WHERE id = 9")}},
       1'009'000},
      {"a request walks the table first, then a longer row is written",
       {{2,
         [](TestDatabase& store) {
           EXPECT_EQ(known_longest_row_span(*store.db().conn->lock()), 50'000);
           store.exec(insert_sql("NULL", "0", "60000"));
         }}},
       60'000},
      {"the data cleared, then a shorter row written",
       {{2,
         [](TestDatabase& store) {
           ASSERT_TRUE(clear_recorded_data(store.db()));
           store.exec(insert_sql("NULL", "0", "3000"));
         }}},
       3'000},
      {"a span beyond 64 bits",
       {{1, exec(insert_sql("NULL", "-9223372036854775807", "9223372036854775807"))}},
       kMax},
  };
  testing::ScopedTimeZone tz("Europe/Berlin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDatabase store(kApr2Noon);
    seed_spans(store);
    ASSERT_FALSE(store.db().conn->lock()->row_span_bound().longest);
    PauseWrites hook;
    for (const auto& [pause, write] : c.writes) {
      hook.writes[pause] = [&store, write = write] { write(store); };
    }
    const auto learned = walk_in_slices(store, hook);
    EXPECT_EQ(learned, c.expected);
    EXPECT_EQ(learned, longest_row_span(*store.db().conn->lock()));
    EXPECT_GE(hook.pauses, 2);
  }
}

// Stored values that are not integers, weighed as one MAX(end_time - start_time) would.
TEST(RowSpanWalk, WeighsRealSpansAsOneWalkOverTheTable) {
  struct Case {
    const char* what;
    const char* start;
    const char* end;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"a real span below the longest integer one", "0.5", "10001.0", 50'000},
      {"a real span above it: no bound helps", "0.5", "90001.0", kMax},
      {"text times: a difference of 0", "'a'", "'b'", 50'000},
  };
  testing::ScopedTimeZone tz("Europe/Berlin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDatabase store(kApr2Noon);
    seed_spans(store, insert_sql("NULL", c.start, c.end));
    PauseWrites hook;
    const auto learned = walk_in_slices(store, hook);
    EXPECT_EQ(learned, c.expected);
    EXPECT_EQ(learned, longest_row_span(*store.db().conn->lock()));
  }
}

TEST_F(RowSpanWalkTest, RowsDeletedDuringTheWalkLeaveAnUpperBound) {
  PauseWrites hook;
  hook.writes[2] = [this] { store_.exec("DELETE FROM activity_intervals WHERE id = 4"); };
  EXPECT_EQ(walk_in_slices(store_, hook), 50'000);
  EXPECT_EQ(scanned(), 10'000);
}

TEST_F(RowSpanWalkTest, KeepsTheWritesNotedWhileUnknownUntilItEnds) {
  // The walk is made of single steps here; between them the bound stays unknown.
  RowSpanWalk walk;
  {
    auto conn = store_.db().conn->lock();
    ASSERT_EQ(walk.step(*conn, 6), true);
    EXPECT_FALSE(conn->row_span_bound().longest);
  }
  store_.exec("UPDATE activity_intervals SET start_time = 0 WHERE id = 1");
  {
    auto conn = store_.db().conn->lock();
    ASSERT_EQ(walk.step(*conn, 6), false);
    EXPECT_EQ(conn->row_span_bound().longest, 1'001'000);
    // Known now: a later step changes nothing.
    ASSERT_EQ(walk.step(*conn, 6), false);
    EXPECT_EQ(known_longest_row_span(*conn), 1'001'000);
  }
}

// ---- The past days' caches ----

std::vector<TestRow> history() {
  TestRow site = span_row(at(kMar10, 10), 1800, "Browser", "Research & Reading");
  site.site_domain = "example.org";
  TestRow away = span_row(at(kMar10, 11), 600, "Away / Idle", "Idle");
  away.is_idle = true;
  TestRow zero = span_row(at(kMar10 + 4 * kDayMs, 9), 0, "Editor", "Core Work");
  return {
      span_row(at(kMar10, 9), 3600, "Editor", "Core Work"),
      site,
      away,
      span_row(at(kMar10, 15), 900, "Chat", "Communication"),
      // The 11th has no rows; this one runs from the 12th into the 13th.
      span_row(at(kMar10 + 2 * kDayMs, 23, 30), 3600, "Editor", "Core Work"),
      // A day whose only row counts nothing.
      zero,
      span_row(at(kMar10 + 5 * kDayMs, 8), 1200, "Terminal", "Core Work"),
      // The 29th: 01:30 before the change and 03:30 after it.
      span_row(at(kMar29, 1, 30), 1200, "Editor", "Core Work"),
      span_row(at(kMar29, 2, 30), 2400, "Video", "Entertainment"),
      span_row(at(kMar30, 9), 1800, "Editor", "Core Work"),
      // Today: never cached.
      span_row(at(kApr2Noon, -2), 1800, "Editor", "Core Work"),
  };
}

constexpr const char* kCacheTables[] = {"daily_summary_cache", "daily_app_cache", "daily_web_cache",
                                        "daily_hour_cache"};

// Every row of the four tables, each value with its type.
std::vector<std::string> cache_contents(TestDatabase& store) {
  std::vector<std::string> out;
  auto conn = store.db().conn->lock();
  for (const char* table : kCacheTables) {
    auto stmt = conn->prepare(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2, 3");
    EXPECT_TRUE(stmt.has_value());
    if (!stmt) continue;
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      std::string row = table;
      for (int column = 0; column < sqlite3_column_count(stmt->handle()); ++column) {
        row += " | " + std::to_string(stmt->column_type(column)) + ":" +
               (stmt->is_null(column) ? "" : stmt->column_text(column));
      }
      out.push_back(std::move(row));
    }
  }
  return out;
}

class BatchedFillTest : public ::testing::Test {
 protected:
  static void insert(TestDatabase& store, const std::vector<TestRow>& rows) {
    auto conn = store.db().conn->lock();
    for (const TestRow& row : rows) insert_row(*conn, row);
  }

  std::vector<std::string> filled_at_once() {
    TestDatabase store(kApr2Noon);
    insert(store, history());
    auto done = fill_missing_daily_caches(*store.db().conn, store.clock());
    EXPECT_TRUE(done.has_value());
    return cache_contents(store);
  }

  testing::ScopedTimeZone tz_{"Europe/Berlin"};
};

TEST_F(BatchedFillTest, LeavesTheCachesAsTheFillAtOnce) {
  const auto expected = filled_at_once();
  ASSERT_FALSE(expected.empty());
  // Days listed and days built per step.
  const std::pair<std::size_t, std::size_t> steps[] = {{1, 1}, {2, 2}, {1, 3}, {30, 100}};
  for (const auto& [listed, built] : steps) {
    SCOPED_TRACE(std::to_string(listed) + " listed, " + std::to_string(built) + " built");
    TestDatabase store(kApr2Noon);
    insert(store, history());
    WarmupPace pace;
    pace.days_listed_per_step = listed;
    pace.days_per_step = built;
    ASSERT_TRUE(fill_missing_days_in_steps(*store.db().conn, store.clock(), pace));
    EXPECT_EQ(cache_contents(store), expected);
  }
  // The listed days: the 10th, 12th, 13th (only reached from the 12th), 14th (no summary: it
  // counts nothing), 15th, 29th, 30th.
  EXPECT_EQ(
      std::count_if(expected.begin(), expected.end(),
                    [](const std::string& row) { return row.starts_with("daily_summary_cache"); }),
      6);
}

// A step ends once its time is up, after its first part or day, though its counts allow more:
// with no time, each of the seven days is listed and built in a step of its own.
TEST_F(BatchedFillTest, AStepEndsWhenItsTimeIsUp) {
  const auto expected = filled_at_once();
  for (const bool timed : {false, true}) {
    SCOPED_TRACE(timed ? "no time per step" : "no bound on time");
    TestDatabase store(kApr2Noon);
    insert(store, history());
    int steps = 0;
    WarmupPace pace;
    pace.days_listed_per_step = 30;
    pace.days_per_step = 100;
    if (timed) pace.step_time = std::chrono::steady_clock::duration::zero();
    pace.pause = [&steps] { ++steps; };
    ASSERT_TRUE(fill_missing_days_in_steps(*store.db().conn, store.clock(), pace));
    EXPECT_EQ(cache_contents(store), expected);
    if (timed) {
      EXPECT_GE(steps, 14);
    } else {
      EXPECT_LE(steps, 2);
    }
  }
}

// A listed day whose data changes before its step: what a fill at that moment would write.
TEST_F(BatchedFillTest, BuildsOnlyDaysStillMissingWithRows) {
  struct Case {
    const char* what;
    std::function<void(TestDatabase&)> write;  // once every day is listed and the 10th built
    std::vector<std::string> cached;
  };
  const Case cases[] = {
      {"the 12th's rows deleted",
       [](TestDatabase& store) {
         store.exec(
             "DELETE FROM activity_intervals WHERE app_name = 'Editor' AND start_time "
             "BETWEEN " +
             std::to_string(kMar10 + 2 * kDayMs) + " AND " + std::to_string(kMar10 + 3 * kDayMs) +
             "");
       },
       {"2026-03-10", "2026-03-15", "2026-03-29", "2026-03-30"}},
      {"every row cleared",
       [](TestDatabase& store) { ASSERT_TRUE(clear_recorded_data(store.db())); },
       {}},
      {"the other days filled by a report meanwhile",
       [](TestDatabase& store) {
         ASSERT_TRUE(fill_missing_daily_caches(*store.db().conn, store.clock()));
       },
       {"2026-03-10", "2026-03-12", "2026-03-13", "2026-03-15", "2026-03-29", "2026-03-30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDatabase store(kApr2Noon);
    insert(store, history());
    bool written = false;
    WarmupPace pace;
    pace.days_per_step = 1;
    pace.pause = [&] {
      if (!written && store.query_int("SELECT COUNT(*) FROM daily_summary_cache") == 1) {
        c.write(store);
        written = true;
      }
    };
    ASSERT_TRUE(fill_missing_days_in_steps(*store.db().conn, store.clock(), pace));
    std::vector<std::string> cached;
    {
      auto conn = store.db().conn->lock();
      auto stmt = conn->prepare("SELECT date_str FROM daily_summary_cache ORDER BY 1");
      for (auto more = stmt->step(); more && *more; more = stmt->step()) {
        cached.push_back(stmt->column_text(0));
      }
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(cached, c.cached);
    EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM daily_hour_cache WHERE date_str NOT IN "
                              "(SELECT date_str FROM daily_summary_cache)"),
              0);
  }
}

// Another thread writes between every two steps: it must get the lock (else this test hangs),
// and the caches end as a fill at once over the same rows leaves them.
TEST_F(BatchedFillTest, ReleasesTheLockBetweenSteps) {
  const auto expected = filled_at_once();
  TestDatabase store(kApr2Noon);
  insert(store, history());
  int writes = 0;
  WarmupPace pace;
  pace.rows_per_step = 2;
  pace.days_per_step = 1;
  pace.pause = [&] {
    std::thread writer([&] {
      // Today's rows: no past day changes.
      insert_row(*store.db().conn->lock(), span_row(at(kApr2Noon, -1), 1, "Chat", "Other"));
      ++writes;
    });
    writer.join();
  };
  warm_caches(store.db(), pace);
  EXPECT_GE(writes, 10);
  EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM activity_intervals"),
            static_cast<std::int64_t>(history().size()) + writes);
  EXPECT_EQ(cache_contents(store), expected);
  auto conn = store.db().conn->lock();
  EXPECT_EQ(conn->row_span_bound().longest, longest_row_span(*conn));
}

}  // namespace
}  // namespace quorlane::db
