#include "db/intervals/interval_merge.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/daily/daily_cache.hpp"
#include "db/intervals/upload_rows.hpp"
#include "db/recording/interval_writer.hpp"
#include "support/faulty_vfs.hpp"
#include "support/interval_rows.hpp"
#include "support/ready_wait.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

// 2026-03-12 12:00:00 UTC.
constexpr std::int64_t kNow = 1773316800000;
// 2026-03-10 09:00:00 UTC.
constexpr std::int64_t kMarch10 = 1773133200000;

ActivityInterval numbered(int i) {
  return testing::record("App" + std::to_string(i), kMarch10 + i * 60'000LL,
                         kMarch10 + i * 60'000LL + 30'000, 30);
}

Result<MergeCounts> merge_into(testing::TestDatabase& store,
                               const std::vector<ActivityInterval>& intervals,
                               std::size_t batch_rows = IntervalMerge::kBatchRows) {
  IntervalMerge merge(*store.db().conn, store.clock(), batch_rows);
  for (const auto& interval : intervals) {
    if (auto added = merge.add(interval); !added) return fail(added.error());
  }
  return merge.finish();
}

class IntervalMergeTest : public ::testing::Test {
 protected:
  Result<MergeCounts> merge(const std::vector<ActivityInterval>& intervals,
                            std::size_t batch_rows = IntervalMerge::kBatchRows) {
    return merge_into(store_, intervals, batch_rows);
  }
  std::int64_t rows() { return store_.query_int("SELECT COUNT(*) FROM activity_intervals"); }

  // SQLite's own measure of work: one tick per 100 virtual-machine steps of every statement.
  std::int64_t ticks_to_merge(const std::vector<ActivityInterval>& intervals) {
    std::int64_t ticks = 0;
    sqlite3* handle = store_.db().conn->lock()->handle();
    sqlite3_progress_handler(
        handle, 100, [](void* count) { return ++*static_cast<std::int64_t*>(count), 0; }, &ticks);
    const auto merged = merge(intervals);
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    EXPECT_TRUE(merged) << merged.error();
    return ticks;
  }

  testing::ScopedTimeZone tz_{"UTC"};
  testing::TestDatabase store_{kNow};
};

// Intervals sharing their start (and end, and process) cost each lookup no more than different
// ones: the lookup seeks on the whole identity instead of walking every row with that start.
TEST_F(IntervalMergeTest, SharedStartsCostWhatDifferentOnesDo) {
  constexpr int kCount = 1000;
  struct Case {
    const char* what;
    void (*shape)(ActivityInterval&, int i);
  };
  const Case cases[] = {
      {"one start", [](ActivityInterval& a, int) { a.start_time = kMarch10; }},
      {"one start and end",
       [](ActivityInterval& a, int) {
         a.start_time = kMarch10;
         a.end_time = kMarch10 + 30'000;
       }},
      {"one start, end and process",
       [](ActivityInterval& a, int i) {
         a.start_time = kMarch10;
         a.end_time = kMarch10 + 30'000;
         a.process_name = "same";
         a.device_name = "pc-" + std::to_string(i);
       }},
  };
  std::vector<ActivityInterval> different;
  different.reserve(kCount);
  for (int i = 0; i < kCount; ++i) different.push_back(numbered(i));
  const std::int64_t baseline = ticks_to_merge(different);
  // Every one a duplicate the second time.
  const std::int64_t again = ticks_to_merge(different);
  EXPECT_LT(again, baseline * 2);
  for (const Case& c : cases) {
    store_.exec("DELETE FROM activity_intervals");
    std::vector<ActivityInterval> shared = different;
    for (int i = 0; i < kCount; ++i) c.shape(shared[i], i);
    const std::int64_t first = ticks_to_merge(shared);
    EXPECT_EQ(rows(), kCount) << c.what;
    const std::int64_t second = ticks_to_merge(shared);
    EXPECT_EQ(rows(), kCount) << c.what;
    EXPECT_LT(first, baseline * 2) << c.what;
    EXPECT_LT(second, baseline * 2) << c.what;
  }
}

// Batches are committed as they fill, yet a failure in a later batch, a merge dropped before it
// ends and a program killed in the middle all leave the store as it was.
TEST_F(IntervalMergeTest, UnfinishedMergesLeaveNothingBehind) {
  ASSERT_TRUE(merge({numbered(100)}));
  const std::vector<ActivityInterval> five = {numbered(1), numbered(2), numbered(3), numbered(4),
                                              numbered(5)};
  // The fourth new row fails: two batches of two are already committed.
  store_.exec(
      "CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON activity_intervals "
      "WHEN (SELECT COUNT(*) FROM activity_intervals) >= 4 "
      "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
  EXPECT_EQ(merge(five, 2), fail(std::string("disk is full")));
  store_.exec("DROP TRIGGER fail_insert");
  EXPECT_EQ(rows(), 1);

  {
    IntervalMerge dropped(*store_.db().conn, store_.clock(), 2);
    for (const auto& interval : five) ASSERT_TRUE(dropped.add(interval));
    EXPECT_EQ(rows(), 5);
    // Until it ends well the enterprise upload does not see its rows.
    const auto pending = read_pending_batch(store_.db(), -1, kNow, 100);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->size(), 1U);
  }
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_rows"), 0);
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_runs"), 0);

  // A killed program leaves its committed batches in the journal; the next open undoes them.
  const std::int64_t kept = testing::insert_row(*store_.db().conn->lock(),
                                                testing::span_row(kMarch10, 60, "Kept", "Other"));
  const std::int64_t orphan = testing::insert_row(
      *store_.db().conn->lock(), testing::span_row(kMarch10, 90, "Orphan", "Other"));
  store_.exec("INSERT INTO import_runs (import_id) VALUES (77); INSERT INTO import_rows VALUES (" +
              std::to_string(orphan) + ", 77)");
  store_.reopen();
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(store_.query_int("SELECT MAX(id) FROM activity_intervals"), kept);
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_rows"), 0);
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_runs"), 0);

  const auto merged = merge(five, 2);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->imported, 5U);
  EXPECT_EQ(rows(), 7);
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_rows"), 0);
}

// A stored row extended by a merge that does not end well, whether it fails, is dropped or is
// killed, gets its end, duration, end reason and upload mark back; until a merge ends well the
// upload does not send the row it extended.
TEST_F(IntervalMergeTest, ExtendedRowsGoBackUnlessTheMergeEndsWell) {
  const ActivityInterval stored = numbered(1);
  ASSERT_TRUE(merge({stored}));
  store_.exec("UPDATE activity_intervals SET sync_status = 1");
  ActivityInterval grown = stored;
  grown.end_time += 60'000;
  grown.duration_seconds += 60;
  grown.end_reason = "screen_locked";
  auto row_is = [&](const ActivityInterval& as, std::int64_t sync_status) {
    const auto row = store_.intervals().front();
    EXPECT_EQ(row.end_time, as.end_time);
    EXPECT_EQ(row.duration_seconds, as.duration_seconds);
    EXPECT_EQ(row.end_reason, as.end_reason);
    EXPECT_EQ(store_.query_int("SELECT sync_status FROM activity_intervals"), sync_status);
  };

  // The second batch fails after the first extended the row.
  store_.exec(
      "CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON activity_intervals "
      "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
  EXPECT_EQ(merge({grown, numbered(2)}, 1), fail(std::string("disk is full")));
  store_.exec("DROP TRIGGER fail_insert");
  row_is(stored, 1);

  {
    IntervalMerge dropped(*store_.db().conn, store_.clock(), 1);
    ASSERT_TRUE(dropped.add(grown));
    row_is(grown, 0);
    const auto pending = read_pending_batch(store_.db(), -1, kNow, 100);
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->empty());
  }
  row_is(stored, 1);

  // A killed program leaves the extension in the journal; the next open undoes it.
  store_.exec(
      "INSERT INTO import_runs (import_id) VALUES (9);"
      "INSERT INTO import_grown_base SELECT id, end_time, duration_seconds, end_reason, "
      "sync_status FROM activity_intervals;"
      "INSERT INTO import_grown SELECT id, 9, end_time + 60000, duration_seconds + 60, "
      "'screen_locked' FROM activity_intervals;"
      "INSERT INTO import_writer VALUES (9);"
      "UPDATE activity_intervals SET end_time = end_time + 60000, "
      "duration_seconds = duration_seconds + 60, end_reason = 'screen_locked', sync_status = 0;"
      "DELETE FROM import_writer");
  store_.reopen();
  row_is(stored, 1);
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_grown"), 0);
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_grown_base"), 0);

  const auto merged = merge({grown, grown});
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->extended, 1U);
  EXPECT_EQ(merged->skipped_duplicates, 1U);
  EXPECT_EQ(merged->imported, 0U);
  row_is(grown, 0);
  const auto pending = read_pending_batch(store_.db(), -1, kNow, 100);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->size(), 1U);
}

// Batches end on time as well as on rows: with no time at all each batch writes one interval,
// yet the merge still adds every new one, skips the stored ones and can be undone as a whole.
TEST_F(IntervalMergeTest, BatchesCutShortByTimeStillMergeEveryInterval) {
  ASSERT_TRUE(merge({numbered(3)}));
  const std::vector<ActivityInterval> five = {numbered(1), numbered(2), numbered(3), numbered(4),
                                              numbered(5)};
  auto merge_in_single_rows = [&](bool finish) -> Result<MergeCounts> {
    IntervalMerge merge(*store_.db().conn, store_.clock(), 3, std::chrono::milliseconds(0));
    for (const auto& interval : five) {
      if (auto added = merge.add(interval); !added) return fail(added.error());
    }
    // Three batches of one row each are committed already; two intervals wait.
    EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_rows"), 2);
    EXPECT_EQ(rows(), 3);
    if (!finish) return MergeCounts{};
    return merge.finish();
  };
  ASSERT_TRUE(merge_in_single_rows(false));
  EXPECT_EQ(rows(), 1);
  const auto merged = merge_in_single_rows(true);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->imported, 4U);
  EXPECT_EQ(merged->skipped_duplicates, 1U);
  EXPECT_EQ(rows(), 5);
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_rows"), 0);
}

// A batch cut short by time moves the waiting intervals forward, and a long title's buffer stays
// under the short title moved onto it. The bytes the waiting intervals hold must be counted from
// what they hold: counted down by what was written, the count fell below zero at the next whole
// batch, and from then on every interval went in a batch of its own, a commit and a copy of the
// log each (an import of 100,000 rows took minutes).
TEST_F(IntervalMergeTest, AfterABatchCutShortTheNextBatchesAreWholeAgain) {
  constexpr std::size_t kBatchRows = 4;
  std::vector<ActivityInterval> intervals;
  intervals.reserve(12);
  for (int i = 0; i < 12; ++i) intervals.push_back(numbered(i));
  intervals.front().window_title.assign(10'000, 't');
  // While `slow` is set, every step of SQLite's machine takes 2 ms: the first row of the first
  // batch outlasts the batch time, which no whole batch of four comes near.
  bool slow = false;
  sqlite3* handle = store_.db().conn->lock()->handle();
  sqlite3_progress_handler(
      handle, 1,
      [](void* slowed) {
        if (*static_cast<bool*>(slowed)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return 0;
      },
      &slow);
  IntervalMerge merge(*store_.db().conn, store_.clock(), kBatchRows,
                      std::chrono::milliseconds(200));
  for (std::size_t i = 0; i < intervals.size(); ++i) {
    slow = i + 1 == kBatchRows;
    ASSERT_TRUE(merge.add(intervals[i]));
    slow = false;
    SCOPED_TRACE("after interval " + std::to_string(i));
    if (i + 1 == kBatchRows) {
      EXPECT_EQ(rows(), 1) << "the first batch is cut after its first row";
    }
    // The second batch is whole; from then on a batch is written at every fourth interval.
    if (i >= kBatchRows) {
      EXPECT_EQ(rows(), static_cast<std::int64_t>(i + 1 - (i - kBatchRows) % kBatchRows));
    }
  }
  sqlite3_progress_handler(handle, 0, nullptr, nullptr);
  ASSERT_TRUE(merge.finish());
  EXPECT_EQ(rows(), 12);
}

// The merge's inserts run without the connection's per-row insert triggers (each one would make
// every INSERT keep a statement journal) and clear their cached days themselves; the triggers
// are back after the merge, whether it ended well or failed, so later writes still clear the
// cached day they change.
TEST_F(IntervalMergeTest, InsertsRunWithoutPerRowTriggersThatComeBackAfterwards) {
  constexpr std::int64_t kDay = 24 * 3'600'000LL;
  testing::insert_row(*store_.db().conn->lock(),
                      testing::span_row(kMarch10 - kDay, 60, "Old", "Other"));
  testing::insert_row(*store_.db().conn->lock(), testing::span_row(kMarch10, 60, "Old", "Other"));
  ASSERT_TRUE(fill_missing_daily_caches(*store_.db().conn, store_.clock()));
  const std::string insert_triggers =
      "SELECT COUNT(*) FROM sqlite_temp_master WHERE type = 'trigger' AND name IN "
      "('quorlane_row_span_insert', 'quorlane_cached_day_insert')";
  auto cached = [&](const char* date) {
    return store_.query_int("SELECT COUNT(*) FROM daily_summary_cache WHERE date_str = '" +
                            std::string(date) + "'");
  };
  store_.exec("CREATE TEMP TABLE seen (triggers INTEGER)");
  store_.exec(
      "CREATE TEMP TRIGGER watch BEFORE INSERT ON activity_intervals BEGIN INSERT INTO seen " +
      insert_triggers + "; END");
  ASSERT_TRUE(merge({numbered(1), numbered(2), numbered(3)}, 2));
  store_.exec("DROP TRIGGER watch");
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM seen"), 3);
  EXPECT_EQ(store_.query_int("SELECT MAX(triggers) FROM seen"), 0);
  EXPECT_EQ(store_.query_int(insert_triggers), 2);
  // The merged day was cleared by the batch and built again with its new rows.
  EXPECT_EQ(store_.query_int(
                "SELECT active_seconds FROM daily_summary_cache WHERE date_str = '2026-03-10'"),
            60 + 3 * 30);

  store_.exec(
      "CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON activity_intervals "
      "WHEN NEW.start_time > " +
      std::to_string(kMarch10 + 4 * 60'000LL) + " BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
  EXPECT_EQ(merge({numbered(4), numbered(5)}), fail(std::string("disk is full")));
  store_.exec("DROP TRIGGER fail_insert");
  EXPECT_EQ(store_.query_int(insert_triggers), 2);

  ASSERT_EQ(cached("2026-03-09"), 1);
  ASSERT_TRUE(insert_or_merge_interval(
      *store_.db().conn,
      testing::record("Late", kMarch10 - kDay + 600'000, kMarch10 - kDay + 660'000, 60)));
  EXPECT_EQ(cached("2026-03-09"), 0);
}

class IntervalMergeLogCopyTest : public ::testing::Test {
 protected:
  testing::FaultyVfs vfs_;  // before the store, so that its connection goes through the layer
  testing::ScopedTimeZone tz_{"UTC"};
  testing::TestDatabase store_{kNow};
};

// The tracker commits beside every copy of the log into the file, so that no copy reaches the
// log's end, where SQLite would sync the file itself. The merge still syncs what it copied on its
// own connection, outside the lock, before the tracker's connection copies again: that connection
// never syncs more than a few pages of its own, whose sync would hold the lock for a moment,
// where the merged rows' would hold it for a good part of a second.
TEST_F(IntervalMergeLogCopyTest, TheTrackersConnectionNeverSyncsTheMergedRows) {
  const std::string title(3000, 't');  // about a page per row
  constexpr int kRows = 3000;
  constexpr int kCopiedPagesPerTrackerWrite = 16;
  constexpr std::int64_t kFewPages = std::int64_t{64} * 4096;
  std::vector<ActivityInterval> fat;
  for (int i = 0; i < kRows; ++i) {
    fat.push_back(numbered(i));
    fat.back().window_title = title;
  }
  sqlite3_file* trackers = nullptr;
  ASSERT_EQ(sqlite3_file_control(store_.db().conn->lock()->handle(), "main",
                                 SQLITE_FCNTL_FILE_POINTER, static_cast<void*>(&trackers)),
            SQLITE_OK);

  std::mutex mutex;
  std::int64_t unsynced = 0;  // bytes written to the file since its last sync
  std::int64_t largest_tracker_sync = 0;
  std::int64_t synced_by_others = 0;
  int copied_pages = 0;
  std::vector<std::future<void>> tracker_writes;
  const auto tracker_write = [&](int i) {
    const std::int64_t start = kNow + i * 60'000LL;
    (void)insert_or_merge_interval(
        *store_.db().conn, testing::record("Probe" + std::to_string(i), start, start + 30'000, 30));
  };
  vfs_.watch_main_files([&](const testing::FaultyVfs::MainFileCall& call) {
    std::unique_lock lock(mutex);
    if (call.sync) {
      if (call.file == trackers) {
        largest_tracker_sync = std::max(largest_tracker_sync, unsynced);
      } else {
        synced_by_others += unsynced;
      }
      unsynced = 0;
      return;
    }
    unsynced += call.bytes;
    if (call.file == trackers || copied_pages++ % kCopiedPagesPerTrackerWrite != 0) return;
    // The copy runs outside the lock, so the tracker's commit ends while it goes on.
    const auto i = static_cast<int>(tracker_writes.size());
    tracker_writes.push_back(std::async(std::launch::async, tracker_write, i));
    lock.unlock();
    EXPECT_EQ(tracker_writes.back().wait_for(testing::ready_wait(std::chrono::seconds(5))),
              std::future_status::ready)
        << "the tracker waited for the log's copy";
  });
  ASSERT_TRUE(merge_into(store_, fat, 100));
  tracker_write(-1);
  for (auto& write : tracker_writes) write.wait();
  vfs_.watch_main_files({});

  EXPECT_GT(tracker_writes.size(), 10U);
  EXPECT_LE(largest_tracker_sync, kFewPages);
  EXPECT_GE(synced_by_others, std::int64_t{kRows} * static_cast<std::int64_t>(title.size()));
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM activity_intervals"),
            kRows + static_cast<std::int64_t>(tracker_writes.size()) + 1);
}

// The merge takes the log's checkpoints off the connection while it writes and copies the log
// back itself: the log stays short throughout, even when each copy takes longer than a batch,
// and afterwards the connection's own automatic checkpoints are back.
TEST_F(IntervalMergeLogCopyTest, TheLogStaysShortDuringAMergeAndAfterIt) {
  // About four pages per row: the merge writes several times what the log may hold.
  const std::string title(12'000, 't');
  constexpr int kRows = 2500;
  constexpr std::uintmax_t kShortLog = 24U << 20U;
  std::vector<ActivityInterval> fat;
  fat.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    fat.push_back(numbered(i));
    fat.back().window_title = title;
  }
  const auto log_size = [&] { return std::filesystem::file_size(store_.path().string() + "-wal"); };
  // Only the log's copies write the file: slowed, each lasts as long as several batches.
  vfs_.watch_main_files([](const testing::FaultyVfs::MainFileCall& call) {
    if (!call.sync) std::this_thread::sleep_for(std::chrono::microseconds(100));
  });
  ASSERT_TRUE(merge_into(store_, fat, 100));
  vfs_.watch_main_files({});
  EXPECT_LT(log_size(), kShortLog);
  // As much again, in transactions of a tenth each.
  for (int part = 0; part < 10; ++part) {
    store_.exec(
        "UPDATE activity_intervals SET window_title = window_title || 'x' WHERE id % 10 = " +
        std::to_string(part));
  }
  EXPECT_LT(log_size(), kShortLog);
}

}  // namespace
}  // namespace quorlane::db
