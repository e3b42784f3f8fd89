#include "db/row_span.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "db/aggregation_rules.hpp"
#include "db/interval_writer.hpp"
#include "db/recorded_data.hpp"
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

}  // namespace
}  // namespace quorlane::db
