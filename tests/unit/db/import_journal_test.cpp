#include "db/intervals/import_journal.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "db/daily/cached_day_rows.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/intervals/interval_merge.hpp"
#include "db/intervals/interval_row.hpp"
#include "db/intervals/recorded_data.hpp"
#include "db/intervals/row_span.hpp"
#include "db/recording/interval_writer.hpp"
#include "reports/devices.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

// Whatever happens to the rows (doubled intervals, failed and killed imports, clears, two imports
// at once, the tracker, another program writing the file), the tables kept beside them answer as
// a recount from the rows does, and an undo takes back exactly what its own import did.
namespace quorlane::db {
namespace {

using testing::TestDatabase;

// 2026-03-12 12:00:00 UTC.
constexpr std::int64_t kNow = 1773316800000;
// 2026-03-10 09:00:00 UTC.
constexpr std::int64_t kMarch10 = 1773133200000;
constexpr std::int64_t kSecond = 1000;
// Batches end on their rows alone, however slow the machine.
constexpr auto kNoBatchTime = std::chrono::hours(1);

ActivityInterval on(const std::string& device, std::int64_t start_ms, std::int64_t seconds,
                    const std::string& app = "Editor") {
  ActivityInterval interval = testing::record(app, start_ms, start_ms + seconds * kSecond, seconds);
  interval.device_name = device;
  return interval;
}

// A merge that the program was killed in: it never ends and is never undone in this process, so
// that only the next open can undo it. Kept where leak checks still reach it.
IntervalMerge& killed_merge(TestDatabase& store, std::size_t batch_rows) {
  static auto* killed = new std::vector<std::unique_ptr<IntervalMerge>>();
  killed->push_back(
      std::make_unique<IntervalMerge>(*store.db().conn, store.clock(), batch_rows, kNoBatchTime));
  return *killed->back();
}

Result<MergeCounts> merge(TestDatabase& store, const std::vector<ActivityInterval>& intervals,
                          std::size_t batch_rows = IntervalMerge::kBatchRows) {
  IntervalMerge merge(*store.db().conn, store.clock(), batch_rows, kNoBatchTime);
  for (const auto& interval : intervals) {
    if (auto added = merge.add(interval); !added) return fail(added.error());
  }
  return merge.finish();
}

std::vector<std::string> texts(TestDatabase& store, const std::string& sql) {
  auto conn = store.db().conn->lock();
  auto stmt = conn->prepare(sql);
  EXPECT_TRUE(stmt.has_value()) << sql;
  std::vector<std::string> out;
  if (!stmt) return out;
  for (auto row = stmt->step(); row && *row; row = stmt->step()) {
    std::string line;
    for (int i = 0; i < sqlite3_column_count(stmt->handle()); ++i) {
      line += std::string(stmt->column_text(i)) + "|";
    }
    out.push_back(line);
  }
  return out;
}

// Every cached day (the missing ones filled first) against the same days built afresh.
void expect_cached_days_a_recount(TestDatabase& store) {
  ASSERT_TRUE(fill_missing_daily_caches(*store.db().conn, store.clock()));
  const auto dump = [&store] {
    std::vector<std::string> all;
    for (const char* table :
         {"daily_summary_cache", "daily_app_cache", "daily_web_cache", "daily_hour_cache"}) {
      const auto rows = texts(store, std::string("SELECT * FROM ") + table + " ORDER BY 1, 2, 3");
      all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
  };
  const auto kept = dump();
  clear_daily_caches(*store.db().conn->lock());
  ASSERT_TRUE(fill_missing_daily_caches(*store.db().conn, store.clock()));
  EXPECT_EQ(kept, dump());
}

// The kept tables against a recount from the rows; `settled` when no import is under way.
void expect_recount(TestDatabase& store, bool settled = true, bool cached_days = true) {
  EXPECT_EQ(texts(store,
                  "SELECT device_name, platform_missing, os_platform, interval_count, "
                  "last_active_ms FROM device_counts ORDER BY 1, 2, 3"),
            texts(store,
                  "SELECT device_name, os_platform IS NULL, COALESCE(os_platform, ''), COUNT(*), "
                  "MAX(end_time) FROM activity_intervals WHERE device_name IS NOT NULL AND "
                  "device_name != '' GROUP BY device_name, os_platform ORDER BY 1, 2, 3"));
  EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM import_rows WHERE row_id NOT IN "
                            "(SELECT id FROM activity_intervals)"),
            0);
  EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM import_grown WHERE row_id NOT IN "
                            "(SELECT id FROM activity_intervals)"),
            0);
  const std::int64_t widest =
      store.query_int("SELECT COALESCE(MAX(end_time - start_time), 0) FROM activity_intervals");
  const auto bound = known_longest_row_span(*store.db().conn->lock());
  if (bound) {
    EXPECT_GE(*bound, widest);
  }
  if (!settled) return;
  if (cached_days) expect_cached_days_a_recount(store);
  EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM import_runs"), 0);
  EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM import_rows"), 0);
  EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM import_grown"), 0);
  EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM import_grown_base"), 0);
}

std::int64_t rows(TestDatabase& store) {
  return store.query_int("SELECT COUNT(*) FROM activity_intervals");
}

std::int64_t seconds_of(TestDatabase& store, std::int64_t start) {
  return store.query_int("SELECT duration_seconds FROM activity_intervals WHERE start_time = " +
                         std::to_string(start) + " ORDER BY end_time DESC LIMIT 1");
}

std::int64_t end_of(TestDatabase& store, std::int64_t start) {
  return store.query_int("SELECT end_time FROM activity_intervals WHERE start_time = " +
                         std::to_string(start) + " ORDER BY end_time DESC LIMIT 1");
}

// Inserts fail once the table holds `rows` rows.
void fail_inserts_from(TestDatabase& store, std::int64_t rows) {
  store.exec(
      "CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON activity_intervals WHEN "
      "(SELECT COUNT(*) FROM activity_intervals) >= " +
      std::to_string(rows) + " BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
}

// Files holding one interval twice, the second copy ending later (as a backup of one's own store
// does), against what was stored before, each in one batch or across batches, whole or with a
// failing tail: the device list stays a recount, and a failing file leaves the store as it was.
TEST(ImportJournalTest, DoubledIntervalsKeepTheDeviceListARecount) {
  struct Case {
    const char* what;
    std::vector<ActivityInterval> stored;
    std::size_t batch_rows;
    bool failing_tail;
  };
  const ActivityInterval first = on("laptop", kMarch10, 60);
  const ActivityInterval longer = on("laptop", kMarch10, 200);
  const std::vector<Case> cases = {
      {"a new device, one batch", {}, 100, false},
      {"a new device, a batch each", {}, 1, false},
      {"a device with one row", {on("laptop", kMarch10 - 3'600'000, 30)}, 100, false},
      {"a device with two rows",
       {on("laptop", kMarch10 - 3'600'000, 30), on("laptop", kMarch10 + 900'000, 30)},
       100,
       false},
      {"the pair stored before", {first}, 100, false},
      {"a new device, failing tail", {}, 2, true},
      {"a device with two rows, failing tail",
       {on("laptop", kMarch10 - 3'600'000, 30), on("laptop", kMarch10 + 900'000, 30)},
       2,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDatabase store(kNow);
    for (const auto& interval : c.stored)
      ASSERT_TRUE(insert_or_merge_interval(*store.db().conn, interval));
    const std::int64_t before = rows(store);
    const auto devices_before = texts(store, "SELECT * FROM device_counts");
    std::vector<ActivityInterval> file = {first, on("desk", kMarch10, 10), longer};
    if (c.failing_tail) {
      for (std::int64_t i = 1; i <= 6; ++i) file.push_back(on("desk", kMarch10 + i * 60'000, 20));
      fail_inserts_from(store, before + 4);
    }
    const auto merged = merge(store, file, c.batch_rows);
    if (c.failing_tail) {
      store.exec("DROP TRIGGER fail_insert");
      EXPECT_EQ(merged, fail(std::string("disk is full")));
      EXPECT_EQ(rows(store), before);
      EXPECT_EQ(texts(store, "SELECT * FROM device_counts"), devices_before);
    } else {
      ASSERT_TRUE(merged) << merged.error();
      EXPECT_EQ(end_of(store, kMarch10), longer.end_time);
      EXPECT_EQ(seconds_of(store, kMarch10), 200);
    }
    expect_recount(store);
    store.reopen();
    expect_recount(store);
  }
}

// A store whose rows may lack a device name (written by another program): rows without one are
// not listed, and an import that extends such a row is stored like any other.
TEST(ImportJournalTest, RowsWithoutADeviceNameAreLeftOutAndCanBeExtended) {
  TestDatabase store(kNow);
  store.exec_elsewhere(
      "DROP TABLE activity_intervals; CREATE TABLE activity_intervals (id INTEGER PRIMARY KEY "
      "AUTOINCREMENT, start_time INTEGER NOT NULL, end_time INTEGER NOT NULL, duration_seconds "
      "INTEGER NOT NULL, os_platform TEXT, device_name TEXT, process_name TEXT NOT NULL, "
      "app_name TEXT NOT NULL, window_title TEXT NOT NULL, site_domain TEXT, category TEXT NOT "
      "NULL, window_state TEXT, monitor_count INTEGER, end_reason TEXT, is_idle INTEGER NOT NULL "
      "DEFAULT 0, sync_status INTEGER NOT NULL DEFAULT 0);");
  const ActivityInterval mine = on(current_device_name(), kMarch10, 60);
  store.exec_elsewhere(
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, os_platform, "
      "device_name, process_name, app_name, window_title, category) VALUES "
      "(" +
      std::to_string(kMarch10) + ", " + std::to_string(mine.end_time) +
      ", 60, 'linux', NULL, 'Editor-bin', 'Editor', 't', 'c'), "
      "(1000, 2000, 1, NULL, 'old-pc', 'p', 'a', 't', 'c'), "
      "(1000, 3000, 2, 'windows', 'old-pc', 'p', 'a', 't', 'c'), "
      "(1000, 4000, 3, 'linux', '', 'p', 'a', 't', 'c')");
  store.reopen();
  expect_recount(store);
  ActivityInterval grown = mine;
  grown.end_time += 100 * kSecond;
  grown.duration_seconds = 160;
  const auto merged = merge(store, {grown});
  ASSERT_TRUE(merged) << merged.error();
  EXPECT_EQ(merged->extended, 1U);
  EXPECT_EQ(end_of(store, kMarch10), grown.end_time);
  expect_recount(store);
  const auto devices = reports::query_available_devices(store.db());
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 2U);
  EXPECT_EQ((*devices)[0].os_platform, "windows");
  EXPECT_EQ((*devices)[0].interval_count, 1);
  EXPECT_EQ((*devices)[1].os_platform, "windows");
  EXPECT_EQ((*devices)[1].last_active_ms, 2000);
}

// An extension keeps the larger duration: a copy that ends later but counts fewer seconds does
// not take time away.
TEST(ImportJournalTest, ALaterEndWithFewerSecondsKeepsTheCountedTime) {
  TestDatabase store(kNow);
  ASSERT_TRUE(merge(store, {on("laptop", kMarch10, 100)}));
  ActivityInterval later = on("laptop", kMarch10, 10);
  later.end_time = kMarch10 + 200 * kSecond;
  const auto merged = merge(store, {later});
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->extended, 1U);
  EXPECT_EQ(end_of(store, kMarch10), later.end_time);
  EXPECT_EQ(seconds_of(store, kMarch10), 100);
}

// Clearing the data ends every import under way: the import stops with its own answer, and
// neither its failure nor its undo at the next open touches what was recorded after the clear,
// though the row ids start again at 1.
TEST(ImportJournalTest, AClearStopsTheImportsUnderWayAndNoUndoReachesPastIt) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "failing");
    TestDatabase store(kNow);
    std::vector<ActivityInterval> file;
    file.reserve(6);
    for (std::int64_t i = 0; i < 6; ++i) file.push_back(on("laptop", kMarch10 + i * 60'000, 30));
    std::unique_ptr<IntervalMerge> failing;
    IntervalMerge* import = nullptr;
    if (killed) {
      import = &killed_merge(store, 2);
    } else {
      failing = std::make_unique<IntervalMerge>(*store.db().conn, store.clock(), 2, kNoBatchTime);
      import = failing.get();
    }
    for (std::size_t i = 0; i < 4; ++i) ASSERT_TRUE(import->add(file[i]));
    EXPECT_EQ(rows(store), 4);
    ASSERT_TRUE(clear_recorded_data(store.db()));
    for (std::int64_t i = 0; i < 4; ++i) {
      ASSERT_TRUE(insert_or_merge_interval(*store.db().conn, on("pc", kNow - 3'600'000 + i * 60'000,
                                                                20, "App" + std::to_string(i))));
    }
    EXPECT_EQ(store.query_int("SELECT MIN(id) FROM activity_intervals"), 1);
    if (killed) {
      store.reopen();
    } else {
      EXPECT_EQ(import->add(file[4]), Result<void>());
      EXPECT_EQ(import->add(file[5]), fail(std::string(kImportCleared)));
      failing.reset();
    }
    EXPECT_EQ(rows(store), 4);
    EXPECT_EQ(store.query_int("SELECT COUNT(*) FROM activity_intervals WHERE device_name = 'pc'"),
              4);
    expect_recount(store);
  }
  // An import that wrote its last batch before the clear answers the same when it ends.
  TestDatabase store(kNow);
  IntervalMerge import(*store.db().conn, store.clock(), 1, kNoBatchTime);
  ASSERT_TRUE(import.add(on("laptop", kMarch10, 30)));
  ASSERT_TRUE(clear_recorded_data(store.db()));
  ASSERT_TRUE(insert_or_merge_interval(*store.db().conn, on("pc", kNow - 60'000, 20)));
  EXPECT_EQ(import.finish(), fail(std::string(kImportCleared)));
  EXPECT_EQ(rows(store), 1);
  expect_recount(store);
}

// Two imports at once: neither takes the other's rows for stored ones, and an undo takes back
// only what its own import did, whether it fails beside one that ends well or both are killed.
TEST(ImportJournalTest, TwoImportsAtOnceUndoOnlyTheirOwn) {
  const ActivityInterval stored = on("laptop", kMarch10, 60);
  ActivityInterval a_grown = stored;
  a_grown.end_time = kMarch10 + 300 * kSecond;
  a_grown.duration_seconds = 300;
  ActivityInterval b_grown = stored;
  b_grown.end_time = kMarch10 + 150 * kSecond;
  b_grown.duration_seconds = 150;
  const ActivityInterval shared = on("desk", kMarch10 + 3'600'000, 40);
  {
    SCOPED_TRACE("one fails beside one that ends well");
    TestDatabase store(kNow);
    ASSERT_TRUE(merge(store, {stored}));
    auto failing =
        std::make_unique<IntervalMerge>(*store.db().conn, store.clock(), 1, kNoBatchTime);
    IntervalMerge valid(*store.db().conn, store.clock(), 1, kNoBatchTime);
    ASSERT_TRUE(failing->add(a_grown));
    ASSERT_TRUE(failing->add(shared));
    ASSERT_TRUE(valid.add(b_grown));
    ASSERT_TRUE(valid.add(shared));
    EXPECT_EQ(end_of(store, kMarch10), a_grown.end_time);
    failing->abandon();
    failing.reset();
    // The valid import's extension and row were its own, not taken for the failing one's.
    EXPECT_EQ(end_of(store, kMarch10), b_grown.end_time);
    EXPECT_EQ(seconds_of(store, kMarch10), 150);
    EXPECT_EQ(rows(store), 2);
    expect_recount(store, false);
    const auto merged = valid.finish();
    ASSERT_TRUE(merged) << merged.error();
    EXPECT_EQ(merged->imported, 1U);
    EXPECT_EQ(merged->extended, 1U);
    EXPECT_EQ(rows(store), 2);
    expect_recount(store);
  }
  {
    SCOPED_TRACE("both killed");
    TestDatabase store(kNow);
    ASSERT_TRUE(merge(store, {stored}));
    store.exec("UPDATE activity_intervals SET sync_status = 1, end_reason = 'app_switch'");
    IntervalMerge& older = killed_merge(store, 1);
    IntervalMerge& newer = killed_merge(store, 1);
    ASSERT_TRUE(older.add(b_grown));
    ASSERT_TRUE(newer.add(a_grown));
    ASSERT_TRUE(older.add(shared));
    ASSERT_TRUE(newer.add(shared));
    ASSERT_TRUE(older.add(on("desk", kMarch10 + 7'200'000, 40)));
    EXPECT_EQ(rows(store), 4);
    store.reopen();
    EXPECT_EQ(rows(store), 1);
    EXPECT_EQ(end_of(store, kMarch10), stored.end_time);
    EXPECT_EQ(seconds_of(store, kMarch10), 60);
    EXPECT_EQ(store.query_int("SELECT sync_status FROM activity_intervals"), 1);
    expect_recount(store);
  }
}

// An import that extends the row the tracker is writing: the tracker's checkpoints and close count
// the interval from what the row held before it, so no second is counted twice; an undo after a
// kill keeps what the tracker wrote since and takes back what the import gave beyond it.
TEST(ImportJournalTest, AnImportExtendingTheOpenRowCountsEachSecondOnce) {
  for (const bool killed : {false, true}) {
    for (const std::int64_t imported : {std::int64_t{200}, std::int64_t{900}}) {
      SCOPED_TRACE(std::string(killed ? "killed, " : "kept, ") + std::to_string(imported));
      TestDatabase store(kMarch10);
      const ActivityInterval open = on("pc", kMarch10, 0);
      *store.db().current_interval->lock() = open;
      store.clock().set(kMarch10 + 60 * kSecond);
      checkpoint_pass(store.db());
      ASSERT_EQ(seconds_of(store, kMarch10), 60);
      ActivityInterval copy = on("pc", kMarch10, imported);
      if (killed) {
        ASSERT_TRUE(killed_merge(store, 1).add(copy));
      } else {
        ASSERT_TRUE(merge(store, {copy}));
      }
      store.clock().set(kMarch10 + 600 * kSecond);
      checkpoint_pass(store.db());
      EXPECT_EQ(seconds_of(store, kMarch10), std::max<std::int64_t>(600, imported));
      EXPECT_EQ(end_of(store, kMarch10),
                kMarch10 + std::max<std::int64_t>(600, imported) * kSecond);
      if (killed) {
        store.reopen();
        EXPECT_EQ(seconds_of(store, kMarch10), 600);
        EXPECT_EQ(end_of(store, kMarch10), kMarch10 + 600 * kSecond);
      } else {
        std::lock_guard events(*store.db().event_lock);
        finalize_current_interval(store.db(), kMarch10 + 700 * kSecond, std::nullopt);
        EXPECT_EQ(seconds_of(store, kMarch10), std::max<std::int64_t>(700, imported));
      }
      EXPECT_EQ(rows(store), 1);
      expect_recount(store);
    }
  }
}

// Another program writes, changes and deletes rows between two runs, through a plain connection
// that has none of this program's connection settings: the device list still answers as the rows,
// at once and after the next open; so it does on a connection whose temp store was replaced.
TEST(ImportJournalTest, OtherWritersAndANewTempStoreKeepTheDeviceList) {
  TestDatabase store(kNow);
  ASSERT_TRUE(merge(store, {on("laptop", kMarch10, 60), on("pc", kMarch10 + 60'000, 60)}));
  store.exec_elsewhere(
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, os_platform, "
      "device_name, process_name, app_name, window_title, category) VALUES "
      "(5000, 9000, 4, 'macos', 'studio', 'p', 'a', 't', 'c'), "
      "(5000, 8000, 3, 'linux', 'pc', 'p', 'a', 't', 'c');"
      "UPDATE activity_intervals SET device_name = 'studio' WHERE device_name = 'laptop';"
      "DELETE FROM activity_intervals WHERE end_time = 8000;");
  expect_recount(store);
  store.reopen();
  expect_recount(store);
  EXPECT_EQ(reports::query_available_devices(store.db())->size(), 3U);

  // A bulk writer as the history filler: memory temp store, then many rows in one transaction.
  store.exec("PRAGMA temp_store = MEMORY; BEGIN");
  for (std::int64_t i = 0; i < 50; ++i) {
    testing::TestRow row = testing::span_row(kMarch10 + i * 60'000, 30, "Filler", "Other");
    row.device_name = i % 2 == 0 ? "filler" : "pc";
    testing::insert_row(*store.db().conn->lock(), row);
  }
  store.exec("COMMIT");
  // The temp store took this connection's cached-day triggers with it, which the filler's rows
  // did without.
  expect_recount(store, /*settled=*/true, /*cached_days=*/false);
  store.reopen();
  expect_recount(store, /*settled=*/true, /*cached_days=*/false);
  EXPECT_EQ(reports::query_available_devices(store.db())->size(), 5U);
}

// A fixed random sequence of what a user's store goes through, checked against a recount after
// every step.
TEST(ImportJournalTest, ARandomHistoryKeepsEveryKeptTableARecount) {
  TestDatabase store(kNow);
  std::mt19937 random(20261216);
  const std::vector<std::string> devices = {"pc", "laptop", "desk"};
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto some_file = [&] {
    std::vector<ActivityInterval> file;
    const std::size_t n = 2 + pick(8);
    for (std::size_t i = 0; i < n; ++i) {
      const std::int64_t start = kMarch10 + static_cast<std::int64_t>(pick(20)) * 60'000;
      file.push_back(
          on(devices[pick(devices.size())], start, 10 + static_cast<std::int64_t>(pick(50))));
      // A copy ending later, with fewer or more seconds.
      if (pick(3) == 0)
        file.push_back(
            on(file.back().device_name, start, 5 + static_cast<std::int64_t>(pick(100))));
    }
    return file;
  };
  for (int step = 0; step < 80; ++step) {
    const std::size_t what = pick(7);
    SCOPED_TRACE("step " + std::to_string(step) + ", kind " + std::to_string(what));
    switch (what) {
      case 0:
        ASSERT_TRUE(merge(store, some_file(), 1 + pick(4)));
        break;
      case 1: {
        fail_inserts_from(store, rows(store) + static_cast<std::int64_t>(pick(3)));
        (void)merge(store, some_file(), 1 + pick(3));
        store.exec("DROP TRIGGER fail_insert");
        break;
      }
      case 2: {
        IntervalMerge& killed = killed_merge(store, 1 + pick(3));
        for (const auto& interval : some_file()) ASSERT_TRUE(killed.add(interval));
        if (pick(3) == 0) {
          ASSERT_TRUE(clear_recorded_data(store.db()));
        }
        store.reopen();
        break;
      }
      case 3:
        ASSERT_TRUE(clear_recorded_data(store.db()));
        break;
      case 4:
        // Between two runs: rows added, renamed, deleted, the last one extended; an old row
        // lengthened by days or given another app, a row replaced, a row under a freed id.
        store.exec_elsewhere(
            "UPDATE activity_intervals SET device_name = 'renamed' WHERE id % 3 = " +
            std::to_string(pick(3)) +
            "; DELETE FROM activity_intervals WHERE id % 5 = " + std::to_string(pick(5)) +
            "; UPDATE activity_intervals SET end_time = end_time + 7000 WHERE id = "
            "(SELECT MAX(id) FROM activity_intervals)"
            "; UPDATE activity_intervals SET end_time = start_time + " +
            std::to_string(1 + pick(3)) +
            " * 86400000 WHERE id = (SELECT MIN(id) FROM activity_intervals)"
            "; UPDATE activity_intervals SET app_name = 'Other' WHERE id % 7 = " +
            std::to_string(pick(7)) +
            "; REPLACE INTO activity_intervals (id, start_time, end_time, duration_seconds, "
            "os_platform, device_name, process_name, app_name, window_title, category) SELECT "
            "id, start_time + 60000, end_time + 90000, 30, 'linux', 'replacer', 'p', 'a', 't', "
            "'c' FROM activity_intervals WHERE id % 4 = " +
            std::to_string(pick(4)) +
            "; INSERT INTO activity_intervals (start_time, end_time, duration_seconds, "
            "os_platform, device_name, process_name, app_name, window_title, category) VALUES "
            "(1000, 5000, 4, 'linux', 'outside', 'p', 'a', 't', 'c')"
            "; INSERT INTO activity_intervals (id, start_time, end_time, duration_seconds, "
            "os_platform, device_name, process_name, app_name, window_title, category) SELECT "
            "MIN(id) - 1, " +
            std::to_string(kMarch10 - 86'400'000) + ", " + std::to_string(kMarch10 + 3'600'000) +
            ", 90000, 'linux', 'gap', 'p', 'a', 't', 'c' FROM activity_intervals "
            "HAVING MIN(id) > 1");
        store.reopen();
        break;
      case 5: {
        const std::int64_t start = kNow - 3'600'000 + static_cast<std::int64_t>(pick(30)) * 60'000;
        ASSERT_TRUE(insert_or_merge_interval(*store.db().conn,
                                             on(devices[pick(devices.size())], start, 20)));
        break;
      }
      default: {
        IntervalMerge beside(*store.db().conn, store.clock(), 1, kNoBatchTime);
        for (const auto& interval : some_file()) ASSERT_TRUE(beside.add(interval));
        const auto file = some_file();
        fail_inserts_from(store, rows(store) + 1);
        (void)merge(store, file, 1);
        store.exec("DROP TRIGGER fail_insert");
        ASSERT_TRUE(beside.finish());
        break;
      }
    }
    expect_recount(store);
  }
  store.reopen();
  expect_recount(store);
}

}  // namespace
}  // namespace quorlane::db
