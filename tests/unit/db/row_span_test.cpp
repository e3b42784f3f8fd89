#include "db/intervals/row_span.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "db/aggregation/aggregation_rules.hpp"
#include "db/intervals/interval_merge.hpp"
#include "db/intervals/recorded_data.hpp"
#include "db/recording/interval_writer.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::db {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

class RowSpanTest : public ::testing::Test {
 protected:
  // The bound the store keeps, asked for before the writes so that they must keep it up to date.
  std::optional<std::int64_t> known() {
    auto conn = store_.db().conn->lock();
    return known_longest_row_span(*conn);
  }
  std::optional<std::int64_t> scanned() {
    auto conn = store_.db().conn->lock();
    return longest_row_span(*conn);
  }

  std::vector<std::int64_t> ids_of(WindowFilter filter, bool use_known_span) {
    filter.use_known_span = use_known_span;
    auto conn = store_.db().conn->lock();
    auto stmt = prepare_window_query(*conn, "id", filter, "ORDER BY id");
    EXPECT_TRUE(stmt.has_value()) << stmt.error();
    std::vector<std::int64_t> ids;
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      ids.push_back(stmt->column_int64(0));
    }
    return ids;
  }

  testing::ScopedTimeZone tz_{"Europe/Berlin"};
  testing::TestDatabase store_{1'700'000'000'000};
};

ActivityInterval record(std::int64_t start, std::int64_t end, std::string app) {
  ActivityInterval r;
  r.start_time = start;
  r.end_time = end;
  r.duration_seconds = (end - start) / 1000;
  r.process_name = "p";
  r.app_name = std::move(app);
  r.window_title = "t";
  r.category = "Core Work";
  r.device_name = "pc";
  return r;
}

// Each write, made after the bound is first known, leaves it equal to a fresh walk of the table.
TEST_F(RowSpanTest, EveryKindOfWriteKeepsTheBoundEqualToAFullWalk) {
  struct Case {
    const char* what;
    std::function<void(testing::TestDatabase&)> write;
    std::int64_t expected;
    bool exact = true;  // a shortened row leaves the bound above the table's longest span
  };
  const Case cases[] = {
      {"writer insert",
       [](testing::TestDatabase& store) {
         (void)insert_or_merge_interval(*store.db().conn, record(1'000'000, 1'060'000, "A"));
       },
       60'000},
      {"writer merge extends the last row",
       [](testing::TestDatabase& store) {
         (void)insert_or_merge_interval(*store.db().conn, record(1'061'000, 1'900'000, "A"));
       },
       900'000},
      {"plain SQL insert",
       [](testing::TestDatabase& store) {
         store.exec(
             "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, "
             "process_name, app_name, window_title, category) "
             "VALUES (5000000, 7000000, 2000, 'p', 'B', 't', 'Other')");
       },
       2'000'000},
      {"update moving a start earlier",
       [](testing::TestDatabase& store) {
         store.exec("UPDATE activity_intervals SET start_time = 1000000 WHERE app_name = 'B'");
       },
       6'000'000},
      {"shortening keeps the bound an upper bound",
       [](testing::TestDatabase& store) {
         store.exec("UPDATE activity_intervals SET end_time = start_time + 1000");
       },
       6'000'000, false},
      {"clearing the data",
       [](testing::TestDatabase& store) { ASSERT_TRUE(clear_recorded_data(store.db())); }, 0},
      {"a span beyond 64 bits",
       [](testing::TestDatabase& store) {
         store.exec(
             "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, "
             "process_name, app_name, window_title, category) "
             "VALUES (-9223372036854775807, 9223372036854775807, 1, 'p', 'C', 't', 'Other')");
       },
       kMax},
  };
  ASSERT_EQ(known(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.write(store_);
    EXPECT_EQ(known(), c.expected);
    if (c.exact) {
      EXPECT_EQ(known(), scanned());
    }
  }
}

TEST_F(RowSpanTest, CheckpointAndCloseOfTheOpenIntervalRaiseTheBound) {
  ASSERT_EQ(known(), 0);
  *store_.db().current_interval->lock() = record(1'700'000'000'000, 1'700'000'000'000, "A");
  store_.clock().set(1'700'000'030'000);
  checkpoint_pass(store_.db());
  EXPECT_EQ(known(), 30'000);
  store_.clock().set(1'700'000'090'000);
  checkpoint_pass(store_.db());
  EXPECT_EQ(known(), 90'000);
  finalize_current_interval(store_.db(), 1'700'000'200'000, "app_switch");
  EXPECT_EQ(known(), 200'000);
  EXPECT_EQ(known(), scanned());
}

// Generated history written after the bound is known: the start-time seek reads exactly the rows
// of the plain end-time walk, for windows anywhere in it.
TEST_F(RowSpanTest, BoundedAndUnboundedWindowsReadTheSameRows) {
  ASSERT_EQ(known(), 0);
  std::mt19937_64 random(14);
  constexpr std::int64_t kBase = 1'600'000'000'000;
  constexpr std::int64_t kHistoryMs = 40LL * 86'400'000;
  {
    auto conn = store_.db().conn->lock();
    std::uniform_int_distribution<std::int64_t> start(kBase, kBase + kHistoryMs);
    std::uniform_int_distribution<int> kind(0, 99);
    for (int i = 0; i < 3000; ++i) {
      testing::TestRow row;
      row.start_time = start(random);
      const int k = kind(random);
      // Mostly short rows, some of hours, a few of days; some with a device or idle.
      const std::int64_t span = k < 90 ? k * 7'000 : (k < 98 ? k * 300'000 : k * 2'500'000);
      row.end_time = row.start_time + span;
      row.duration_seconds = span / 1000;
      row.is_idle = k % 7 == 0;
      row.device_name = k % 3 == 0 ? "other" : "test-pc";
      testing::insert_row(*conn, row);
    }
  }
  EXPECT_EQ(known(), scanned());
  std::uniform_int_distribution<std::int64_t> lo(kBase - 86'400'000, kBase + kHistoryMs);
  std::uniform_int_distribution<std::int64_t> width(1, std::int64_t{3} * 86'400'000);
  for (int i = 0; i < 200; ++i) {
    WindowFilter filter;
    filter.lo = lo(random);
    filter.hi = filter.lo + width(random);
    filter.active_only = i % 2 == 0;
    if (i % 3 == 0) filter.device_name = "other";
    SCOPED_TRACE(std::to_string(filter.lo) + ".." + std::to_string(filter.hi));
    EXPECT_EQ(ids_of(filter, true), ids_of(filter, false));
  }
}

// Writes through a connection of its own, as another program would: none of the store's
// triggers run for it.
void write_as_another_program(const testing::TestDatabase& store, const std::string& sql) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store.path().c_str(), &other), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(other);
  sqlite3_close(other);
}

std::string insert_sql(std::int64_t start, std::int64_t end) {
  return "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
         "app_name, window_title, category) VALUES (" +
         std::to_string(start) + ", " + std::to_string(end) + ", 1, 'p', 'A', 't', 'Other');";
}

// The bound learned in one run is taken up by the next start without a walk over the rows it
// vouches for, and still agrees with the rows whatever happened to the file in between.
TEST(RowSpanMark, TheNextStartAnswersAsAWalkWouldWhateverChangedTheFile) {
  struct Case {
    const char* what;
    std::string by_this_program;
    std::string by_another_program;
    bool known_at_start;
    std::int64_t expected;
  };
  constexpr std::int64_t kBase = 1'600'000'000'000;
  std::string refill = "DELETE FROM activity_intervals; DELETE FROM sqlite_sequence;";
  for (std::int64_t i = 0; i < 9; ++i)
    refill += insert_sql(kBase + i * 1000, kBase + i * 1000 + 2000);
  refill += insert_sql(kBase, kBase + 200'000);
  const Case cases[] = {
      {"nothing else", "", "", true, 50'000},
      {"rows added after the mark", insert_sql(kBase, kBase + 60'000), "", true, 60'000},
      {"a longer row added by another program", "", insert_sql(kBase, kBase + 70'000), true,
       70'000},
      {"the marked row extended by another program", "",
       "UPDATE activity_intervals SET end_time = end_time + 90000 WHERE id = 5;", true, 140'000},
      {"an early row extended by this program",
       "UPDATE activity_intervals SET end_time = end_time + 100000 WHERE id = 1;", "", true,
       110'000},
      {"the table emptied and filled again by another program", "", refill, false, 200'000},
      {"the marked row deleted by another program", "",
       "DELETE FROM activity_intervals WHERE id = 5;", false, 40'000},
      {"a file from a program that keeps no mark", "", "DELETE FROM row_span_mark;", false, 50'000},
  };
  testing::ScopedTimeZone tz("Europe/Berlin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TestDatabase store(kBase);
    // Rows of 10..50 s; the bound is learned and marked, as the program's warm-up does.
    for (std::int64_t i = 1; i <= 5; ++i) store.exec(insert_sql(kBase, kBase + i * 10'000));
    ASSERT_EQ(known_longest_row_span(*store.db().conn->lock()), 50'000);
    store.exec(insert_sql(kBase, kBase + 5'000));
    if (!c.by_this_program.empty()) store.exec(c.by_this_program);
    if (!c.by_another_program.empty()) write_as_another_program(store, c.by_another_program);
    store.reopen();
    auto conn = store.db().conn->lock();
    EXPECT_EQ(conn->row_span_bound().longest.has_value(), c.known_at_start);
    EXPECT_EQ(known_longest_row_span(*conn), c.expected);
    EXPECT_EQ(known_longest_row_span(*conn), longest_row_span(*conn));
  }
}

// Many rows after the mark are left to a walk, which reads only them.
TEST(RowSpanMark, AWalkAfterAStartReadsOnFromTheMark) {
  testing::ScopedTimeZone tz("Europe/Berlin");
  testing::TestDatabase store(1'600'000'000'000);
  store.exec(insert_sql(0, 500'000) + insert_sql(0, 1000) + insert_sql(0, 1000));
  // Marked through the third row.
  ASSERT_EQ(known_longest_row_span(*store.db().conn->lock()), 500'000);
  write_as_another_program(
      store,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100500) "
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, category) SELECT i, i + 1000 + (i = 70000) * 600000, 1, 'p', 'A', "
      "'t', 'Other' FROM n;");
  store.reopen();
  {
    auto conn = store.db().conn->lock();
    ASSERT_FALSE(conn->row_span_bound().longest);
    // The rows the mark vouches for are not read again: a longer span among them stays unseen.
    ASSERT_TRUE(conn->exec_batch("DROP TRIGGER temp.quorlane_row_span_update"));
    ASSERT_TRUE(conn->exec_batch("UPDATE activity_intervals SET end_time = 800000 WHERE id = 1"));
  }
  RowSpanWalk walk;
  std::int64_t steps = 0;
  while (walk.step(*store.db().conn->lock(), 30'000).value_or(false)) ++steps;
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(store.db().conn->lock()->row_span_bound().longest, 601'000);
}

TEST_F(RowSpanTest, RowsMergedInBulkAreNotedAndLaterWritesStillCount) {
  ASSERT_EQ(known(), 0);
  std::vector<ActivityInterval> intervals;
  intervals.reserve(51);
  for (int i = 0; i < 50; ++i) {
    intervals.push_back(record(1'000'000 + i * 10'000, 1'005'000 + i * 10'000, "A"));
  }
  ActivityInterval long_row = record(1'000'000, 4'000'000, "Long");
  long_row.process_name = "q";  // a row of its own, not a longer copy of the first one
  intervals.push_back(std::move(long_row));
  IntervalMerge merge(*store_.db().conn, store_.clock(), 20);
  for (ActivityInterval& interval : intervals) ASSERT_TRUE(merge.add(std::move(interval)));
  const auto merged = merge.finish();
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->imported, 51U);
  EXPECT_EQ(known(), 3'000'000);
  EXPECT_EQ(known(), scanned());
  // The triggers are back: a write after the merge is seen, as is one the next start reads.
  (void)insert_or_merge_interval(*store_.db().conn, record(5'000'000, 9'000'000, "B"));
  EXPECT_EQ(known(), 4'000'000);
  store_.reopen();
  EXPECT_EQ(store_.db().conn->lock()->row_span_bound().longest, 4'000'000);
}

// An import that gives an older row a later end raises the bound, and the file's mark with it:
// a window query after the next open must still reach back to that row's start.
TEST_F(RowSpanTest, ARowAnImportExtendsRaisesTheBoundAndTheMark) {
  ASSERT_TRUE(insert_or_merge_interval(*store_.db().conn, record(1'010'000, 1'015'000, "A")));
  ASSERT_EQ(known(), 5'000);
  mark_row_spans(*store_.db().conn->lock());
  IntervalMerge merge(*store_.db().conn, store_.clock(), 20);
  ASSERT_TRUE(merge.add(record(1'010'000, 3'010'000, "A")));
  const auto merged = merge.finish();
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->extended, 1U);
  EXPECT_EQ(known(), 2'000'000);
  EXPECT_EQ(known(), scanned());
  store_.reopen();
  EXPECT_EQ(store_.db().conn->lock()->row_span_bound().longest, 2'000'000);
}

}  // namespace
}  // namespace quorlane::db
