/*
 * Unit tests for the interval writer. They store ActivityInterval records through
 * insert_or_merge_interval, close the open interval with finalize_current_interval and run
 * checkpoint_pass, then read the activity_intervals table back through TestDatabase. The fixture
 * calls each entry point as the program state requires: the open interval sits behind the
 * current_interval lock, a close runs with the event lock held, and a checkpoint gets its time
 * from the test clock, which is set just before the pass. Several tests add SQLite triggers that
 * abort updates or inserts. These force write failures so the tests can check that counted seconds
 * are neither lost nor reported as stored.
 */
#include "db/recording/interval_writer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

using testing::record;
using testing::TestDatabase;

// Times in these tests are milliseconds, while duration_seconds counts whole seconds.
constexpr std::int64_t kSecond = 1000;

class IntervalWriterTest : public ::testing::Test {
 protected:
  // Replaces the open interval, under its lock, the way a newly started activity would.
  void open(ActivityInterval interval) { *t.db().current_interval->lock() = std::move(interval); }
  void close_at(std::int64_t now, std::optional<std::string_view> reason = std::nullopt) {
    // The event lock is taken before the close and held until it returns.
    std::lock_guard events(*t.db().event_lock);
    finalize_current_interval(t.db(), now, reason);
  }
  void checkpoint_at(std::int64_t now) {
    // checkpoint_pass takes no time argument, so the clock is moved first and the pass sees this
    // value as now.
    t.clock().set(now);
    checkpoint_pass(t.db());
  }
  // Returns a copy, so later writes don't change what the test compares.
  CheckpointState checkpoint() { return *t.db().checkpoint->lock(); }
  // An empty result means nothing was stored; otherwise it is the id of the row inserted or merged
  // into.
  std::optional<std::int64_t> store(const ActivityInterval& r) {
    return insert_or_merge_interval(*t.db().conn, r);
  }

  TestDatabase t;
};

// Each case starts from the same pair: last covers 0 to 10 s and next covers 10 to 16 s. A merge
// keeps one row with next's end and reason and last's title, and the seconds add up: 10 + 6 = 16.
TEST_F(IntervalWriterTest, MergesOnlyTheSameActivityWithinFiveSeconds) {
  struct Case {
    const char* label;
    std::function<void(ActivityInterval& last, ActivityInterval& next)> change;
    bool merges;
  };
  // The gap is measured from last's end: 15000 - 10000 = 5000 ms merges, 5001 ms does not, and a
  // start before the end still merges. For the browser cases, sites that differ only in case
  // merge, while a site against no site keeps the rows apart.
  const Case cases[] = {
      {"same app 5000 ms later", [](auto&, auto& n) { n.start_time = 15000; }, true},
      {"same app 5001 ms later", [](auto&, auto& n) { n.start_time = 15001; }, false},
      {"starts 3000 ms before the end", [](auto&, auto& n) { n.start_time = 7000; }, true},
      {"title and site of non-browser differ",
       [](auto&, auto& n) {
         n.window_title = "other";
         n.site_domain = "x.com";
       },
       true},
      {"last device empty",
       [](auto& l, auto& n) {
         l.device_name = "";
         n.device_name = "b";
       },
       true},
      {"other device", [](auto&, auto& n) { n.device_name = "laptop"; }, false},
      {"app differs in case", [](auto&, auto& n) { n.app_name = "code"; }, false},
      {"idle flag differs", [](auto&, auto& n) { n.is_idle = true; }, false},
      {"browser sites differ in case",
       [](auto& l, auto& n) {
         l.app_name = n.app_name = "Google Chrome";
         l.site_domain = "GitHub.com";
         n.site_domain = "github.COM";
       },
       true},
      {"browser site and none",
       [](auto& l, auto& n) {
         l.app_name = n.app_name = "Google Chrome";
         l.site_domain = "github.com";
       },
       false},
      {"browser without sites", [](auto& l, auto& n) { l.app_name = n.app_name = "Firefox"; },
       true},
  };
  for (const auto& c : cases) {
    // Emptying the table keeps each case from merging into rows left by the one before.
    t.exec("DELETE FROM activity_intervals");
    ActivityInterval last = record("Code", 0, 10 * kSecond, 10);
    ActivityInterval next = record("Code", 10 * kSecond, 16 * kSecond, 6);
    // A distinct end reason on the later record shows whose reason the merged row keeps.
    next.end_reason = "screen_locked";
    c.change(last, next);
    const auto first_id = store(last);
    const auto second_id = store(next);
    // Both stores must succeed either way; a merge returns the existing row's id.
    ASSERT_TRUE(first_id && second_id) << c.label;
    const auto rows = t.intervals();
    if (c.merges) {
      EXPECT_EQ(second_id, first_id) << c.label;
      ASSERT_EQ(rows.size(), 1u) << c.label;
      EXPECT_EQ(rows[0].end_time, next.end_time) << c.label;
      EXPECT_EQ(rows[0].duration_seconds, 16) << c.label;
      EXPECT_EQ(rows[0].end_reason, "screen_locked") << c.label;
      EXPECT_EQ(rows[0].window_title, last.window_title) << c.label;
    } else {
      EXPECT_NE(second_id, first_id) << c.label;
      EXPECT_EQ(rows.size(), 2u) << c.label;
    }
  }
}

// The later record ends at 9 s, inside the stored 0 to 10 s row. The merged row takes 9 s as its
// end rather than keeping the later 10 s, and its upload flag is cleared.
TEST_F(IntervalWriterTest, MergeEndIsTheRecordsEvenWhenEarlierAndMarksRowForUpload) {
  ASSERT_TRUE(store(record("Code", 0, 10 * kSecond, 10)));
  // Marks the stored row as uploaded, so the merge can be seen resetting it to 0.
  t.exec("UPDATE activity_intervals SET sync_status = 1");
  ASSERT_TRUE(store(record("Code", 8 * kSecond, 9 * kSecond, 1)));
  EXPECT_EQ(t.intervals().at(0).end_time, 9 * kSecond);
  EXPECT_EQ(t.query_int("SELECT sync_status FROM activity_intervals"), 0);
}

// The app name and title contain quotes and SQL statements. Reading them back unchanged, with the
// table still present, shows they were bound as parameters.
TEST_F(IntervalWriterTest, StoredTextIsBoundNotSpliced) {
  ActivityInterval hostile = record("x'); DROP TABLE activity_intervals; --", 0, kSecond, 1);
  hostile.window_title = "'\"; DELETE FROM app_settings; --";
  ASSERT_TRUE(store(hostile));
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].app_name, hostile.app_name);
  EXPECT_EQ(rows[0].window_title, hostile.window_title);
}

TEST_F(IntervalWriterTest, FailedWritesReportNothingStored) {
  ASSERT_TRUE(store(record("Code", 0, 10 * kSecond, 10)));
  // Two triggers abort every update and every insert, so both the merge path and the insert path
  // fail.
  t.exec(
      "CREATE TRIGGER no_update BEFORE UPDATE ON activity_intervals BEGIN SELECT RAISE(ABORT, "
      "'x'); END; CREATE TRIGGER no_insert BEFORE INSERT ON activity_intervals BEGIN SELECT "
      "RAISE(ABORT, 'x'); END");
  // The same app straight after the stored row takes the merge path; a different app takes the
  // insert path.
  EXPECT_EQ(store(record("Code", 10 * kSecond, 20 * kSecond, 10)), std::nullopt);   // merge
  EXPECT_EQ(store(record("Other", 10 * kSecond, 20 * kSecond, 10)), std::nullopt);  // insert
  // The aborted update left the stored row's 10 seconds untouched.
  EXPECT_EQ(t.intervals().at(0).duration_seconds, 10);
}

// A close covering under a second writes no row, whether 999 ms later or at a time before the
// start. The open interval is still cleared. A close 1999 ms after the start stores 1 whole
// second, with the exact end and the given reason.
TEST_F(IntervalWriterTest, CloseStoresOnlyIntervalsOfAtLeastOneSecond) {
  close_at(5 * kSecond);  // nothing open: nothing happens
  open(record("Code", 0, 0, 0));
  close_at(999);
  EXPECT_TRUE(t.intervals().empty());
  EXPECT_FALSE(t.db().current_interval->lock()->has_value());

  open(record("Code", 100 * kSecond, 100 * kSecond, 0));
  close_at(99 * kSecond, "paused");  // clock before the start: a zero span
  EXPECT_TRUE(t.intervals().empty());

  open(record("Code", 0, 0, 0));
  close_at(1999, "shutdown");
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].duration_seconds, 1);
  EXPECT_EQ(rows[0].end_time, 1999);
  EXPECT_EQ(rows[0].end_reason, "shutdown");
}

// Checkpoints write the open interval in whole seconds. At 500 ms nothing is written. At 60400 ms
// a row with 60 seconds appears. At 120 s that same row is updated. The close at 150 s finishes
// that row rather than adding another.
TEST_F(IntervalWriterTest, CheckpointsAndCloseAddUpToTheWholeInterval) {
  open(record("Code", 0, 0, 0));
  checkpoint_at(500);  // under a second: nothing yet
  EXPECT_FALSE(checkpoint().stored);
  checkpoint_at(60 * kSecond + 400);
  ASSERT_TRUE(checkpoint().stored);
  EXPECT_EQ(checkpoint().flushed_seconds, 60);
  EXPECT_EQ(t.intervals().at(0).duration_seconds, 60);
  // Until the close, a checkpointed row carries the default end reason.
  EXPECT_EQ(t.intervals().at(0).end_reason, "app_switch");

  // Marking the row uploaded shows that the next checkpoint update resets it to 0.
  t.exec("UPDATE activity_intervals SET sync_status = 1");
  checkpoint_at(120 * kSecond);
  EXPECT_EQ(checkpoint().flushed_seconds, 120);
  EXPECT_EQ(t.query_int("SELECT sync_status FROM activity_intervals"), 0);
  checkpoint_at(120 * kSecond + 999);  // no new whole second: nothing written
  // 120999 ms adds no whole second beyond 120, so the row's end stays at the last checkpoint.
  EXPECT_EQ(t.intervals().at(0).end_time, 120 * kSecond);

  close_at(150 * kSecond, "screen_locked");
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].duration_seconds, 150);
  EXPECT_EQ(rows[0].end_time, 150 * kSecond);
  EXPECT_EQ(rows[0].end_reason, "screen_locked");
  // The close resets the checkpoint state, so the next interval starts without a stored row.
  EXPECT_FALSE(checkpoint().stored);
}

// The open interval starts 2 s after the stored row ends, so its checkpoint merges into that row.
// The close then adds the interval's own 102 - 12 = 90 seconds to the row's earlier 10, instead of
// using the row's span.
TEST_F(IntervalWriterTest, CheckpointMergedIntoEarlierRowKeepsThatRowsSeconds) {
  ASSERT_TRUE(store(record("Code", 0, 10 * kSecond, 10)));
  open(record("Code", 12 * kSecond, 12 * kSecond, 0));
  checkpoint_at(72 * kSecond);
  close_at(102 * kSecond);
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].duration_seconds, 10 + 90);
}

// A close that happened before the last checkpoint (idleness back-dated to the last input, an
// event handled late) used to keep the checkpoint's later end and seconds, so the row overlapped
// the next.
TEST_F(IntervalWriterTest, CloseBeforeTheCheckpointsEndEndsTheRowAtTheClose) {
  // close is when the interval closes; end and seconds are the row values expected after a
  // checkpoint at 60 s. For example, a close at 59999 ms gives 59 s, and a close before the start
  // gives end 0 and 0 s rather than a negative span.
  struct Case {
    std::int64_t close;
    std::int64_t end;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {30 * kSecond, 30 * kSecond, 30},
      {60 * kSecond - 1, 60 * kSecond - 1, 59},
      {60 * kSecond, 60 * kSecond, 60},
      {-5 * kSecond, 0, 0},  // before the interval's start: an empty row
  };
  for (const auto& c : cases) {
    t.exec("DELETE FROM activity_intervals");
    open(record("Code", 0, 0, 0));
    checkpoint_at(60 * kSecond);
    close_at(c.close);
    const auto rows = t.intervals();
    ASSERT_EQ(rows.size(), 1u) << c.close;
    EXPECT_EQ(rows[0].end_time, c.end) << c.close;
    EXPECT_EQ(rows[0].duration_seconds, c.seconds) << c.close;
  }
}

// The close finds no row to update, so it inserts one with all 90 seconds since the start, not
// only the 30 after the checkpoint.
TEST_F(IntervalWriterTest, RowDeletedBeforeCloseIsStoredAgainWithAllSeconds) {
  open(record("Code", 0, 0, 0));
  checkpoint_at(60 * kSecond);
  t.exec("DELETE FROM activity_intervals");
  close_at(90 * kSecond);
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].duration_seconds, 90);
}

TEST_F(IntervalWriterTest, PausedCheckpointWritesNothing) {
  open(record("Code", 0, 0, 0));
  *t.db().paused->lock() = true;
  // While paused, the checkpoint neither writes a row nor marks one as stored.
  checkpoint_at(60 * kSecond);
  EXPECT_TRUE(t.intervals().empty());
  EXPECT_FALSE(checkpoint().stored);
}

// A checkpoint whose merge into the previous row failed used to be remembered as stored, so the
// close added only the seconds after it and the earlier ones were lost.
TEST_F(IntervalWriterTest, FailedCheckpointMergeLosesNoCountedSeconds) {
  ASSERT_TRUE(store(record("Code", 0, 10 * kSecond, 10)));
  open(record("Code", 10 * kSecond, 10 * kSecond, 0));
  t.exec(
      "CREATE TRIGGER no_update BEFORE UPDATE ON activity_intervals BEGIN SELECT RAISE(ABORT, "
      "'busy'); END");
  // The update trigger makes the checkpoint's merge into the 10 s row fail, so stored stays false.
  // The close must then count all 90 seconds from the interval's start.
  checkpoint_at(70 * kSecond);
  EXPECT_FALSE(checkpoint().stored);
  t.exec("DROP TRIGGER no_update");
  close_at(100 * kSecond);
  EXPECT_EQ(t.intervals().at(0).duration_seconds, 10 + 90);
}

TEST_F(IntervalWriterTest, FailedFirstCheckpointIsRetriedWithTheWholeSeconds) {
  open(record("Code", 0, 0, 0));
  t.exec(
      "CREATE TRIGGER no_insert BEFORE INSERT ON activity_intervals BEGIN SELECT RAISE(ABORT, "
      "'full'); END");
  // The insert trigger makes the first checkpoint fail.
  checkpoint_at(60 * kSecond);
  EXPECT_FALSE(checkpoint().stored);
  t.exec("DROP TRIGGER no_insert");
  // With the trigger gone, the retry writes all 120 seconds from the start, and the close adds the
  // last one, giving 121.
  checkpoint_at(120 * kSecond);
  EXPECT_EQ(checkpoint().flushed_seconds, 120);
  close_at(121 * kSecond);
  EXPECT_EQ(t.intervals().at(0).duration_seconds, 121);
}

}  // namespace
}  // namespace quorlane::db
