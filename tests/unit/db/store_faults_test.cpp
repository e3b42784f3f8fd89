// The store on a disk that fails: every write path is run with its Nth file write or sync failing
// (N = 1, 2, ... until the operation gets through), as a full disk, a failing device and a
// read-only medium. Each failure must be reported with SQLite's text, and the database must hold
// all of the change or none of it, with no row lost and the file intact.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/daily/daily_cache.hpp"
#include "db/intervals/recorded_data.hpp"
#include "db/intervals/row_span.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/schema/open_database.hpp"
#include "db/settings/settings.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "support/faulty_vfs.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

using testing::FaultyVfs;
using testing::record;

constexpr std::int64_t kSecond = 1000;
constexpr FaultyVfs::Fault kFaults[] = {FaultyVfs::Fault::kDiskFull, FaultyVfs::Fault::kIoError,
                                        FaultyVfs::Fault::kReadOnly};
// More file writes than any one operation below makes.
constexpr int kMaxWrites = 80;

class StoreFaultsTest : public ::testing::Test {
 protected:
  // What the table holds, as "app:seconds" in id order.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const auto& row : t_.intervals()) {
      out.push_back(row.app_name + ":" + std::to_string(row.duration_seconds));
    }
    return out;
  }
  std::string integrity() {
    auto conn = t_.db().conn->lock();
    auto statement = conn->prepare("PRAGMA integrity_check");
    if (!statement || !statement->step().value_or(false)) return "unreadable";
    return statement->column_text(0);
  }
  // Runs `operation` with its Nth write failing, N = 1, 2, ... until one run hits no fault, and
  // checks after every run that the store is intact and that `observe` sees `before` or, when
  // the operation reported success, `after`. `reset` brings the store back to `before`.
  void run_with_failing_writes(const std::function<bool(std::string& error)>& operation,
                               const std::function<void()>& reset,
                               const std::function<std::vector<std::string>()>& observe,
                               const std::vector<std::string>& before,
                               const std::vector<std::string>& after) {
    for (const auto fault : kFaults) {
      bool finished = false;
      for (int n = 1; n <= kMaxWrites && !finished; ++n) {
        SCOPED_TRACE(std::string(testing::fault_name(fault)) + ", write " + std::to_string(n));
        reset();
        ASSERT_EQ(observe(), before);
        vfs_.fail_nth_write(n, fault, /*persistent=*/true);
        std::string error;
        const bool ok = operation(error);
        const bool hit = vfs_.fault_hit();
        vfs_.heal();
        EXPECT_EQ(integrity(), "ok");
        if (!hit) {
          ASSERT_TRUE(ok) << error;
          EXPECT_EQ(observe(), after);
          finished = true;
        } else if (ok) {
          // The fault came after the commit (a checkpoint of the log): the change stands.
          EXPECT_EQ(observe(), after);
        } else {
          EXPECT_FALSE(error.empty());
          EXPECT_EQ(observe(), before);
        }
      }
      EXPECT_TRUE(finished) << testing::fault_name(fault);
    }
  }

  FaultyVfs vfs_;  // before the store, so that its connection goes through the faulty layer
  testing::TestDatabase t_{10 * kSecond};
};

TEST_F(StoreFaultsTest, StoringAnIntervalIsWholeOrAbsent) {
  ASSERT_TRUE(insert_or_merge_interval(*t_.db().conn, record("Code", 0, 10 * kSecond, 10)));
  auto reset = [this] {
    t_.exec(
        "DELETE FROM activity_intervals WHERE id > 1; UPDATE activity_intervals SET "
        "duration_seconds = 10, end_time = 10000");
  };
  auto insert = [this](std::string& error) {
    const bool stored =
        insert_or_merge_interval(*t_.db().conn, record("Mail", 20 * kSecond, 25 * kSecond, 5))
            .has_value();
    if (!stored) error = "not stored";
    return stored;
  };
  auto table = [this] { return rows(); };
  run_with_failing_writes(insert, reset, table, {"Code:10"}, {"Code:10", "Mail:5"});
  // The same activity 2 s after the row's end merges into it: its seconds are added whole or
  // not at all.
  auto merge = [this](std::string& error) {
    const bool stored =
        insert_or_merge_interval(*t_.db().conn, record("Code", 12 * kSecond, 19 * kSecond, 7))
            .has_value();
    if (!stored) error = "not stored";
    return stored;
  };
  run_with_failing_writes(merge, reset, table, {"Code:10"}, {"Code:17"});
}

TEST_F(StoreFaultsTest, SettingKeepsTheOldValueOrTakesTheNew) {
  ASSERT_TRUE(set_setting(*t_.db().conn, "theme", "dark"));
  auto reset = [this] { ASSERT_TRUE(set_setting(*t_.db().conn, "theme", "dark")); };
  auto save = [this](std::string& error) {
    auto saved = set_setting(*t_.db().conn, "theme", "light");
    if (!saved) error = saved.error();
    return saved.has_value();
  };
  auto theme = [this] { return std::vector{get_setting(*t_.db().conn, "theme", "")}; };
  run_with_failing_writes(save, reset, theme, {"dark"}, {"light"});
}

// The error is SQLite's own sentence for each kind of fault.
TEST_F(StoreFaultsTest, WriteErrorsAreSqlitesText) {
  const std::pair<FaultyVfs::Fault, std::string> cases[] = {
      {FaultyVfs::Fault::kDiskFull, "database or disk is full"},
      {FaultyVfs::Fault::kIoError, "disk I/O error"},
      {FaultyVfs::Fault::kReadOnly, "attempt to write a readonly database"},
  };
  for (const auto& [fault, text] : cases) {
    vfs_.fail_nth_write(1, fault, /*persistent=*/true);
    auto saved = set_setting(*t_.db().conn, "theme", std::string(testing::fault_name(fault)));
    vfs_.heal();
    ASSERT_FALSE(saved) << testing::fault_name(fault);
    EXPECT_EQ(saved.error(), text);
  }
  EXPECT_EQ(get_setting(*t_.db().conn, "theme", "none"), "none");
}

TEST_F(StoreFaultsTest, ClearingRecordedDataDeletesEveryRowOrNone) {
  auto reset = [this] {
    t_.exec("DELETE FROM activity_intervals");
    ASSERT_TRUE(insert_or_merge_interval(*t_.db().conn, record("Code", 0, 10 * kSecond, 10)));
    ASSERT_TRUE(
        insert_or_merge_interval(*t_.db().conn, record("Mail", 60 * kSecond, 65 * kSecond, 5)));
  };
  auto clear = [this](std::string& error) {
    auto cleared = clear_recorded_data(t_.db());
    if (!cleared) error = cleared.error();
    return cleared.has_value();
  };
  run_with_failing_writes(clear, reset, [this] { return rows(); }, {"Code:10", "Mail:5"}, {});
}

// Before, the clear committed the rows' delete and then cleared the cached days, the row counter
// and the mark in statements of their own: a program killed (or a disk failing) between them left
// every cached day of rows that were gone, for good. Now a clear cut short at any write leaves,
// at the next start, the rows with every table kept beside them, or none of either.
TEST_F(StoreFaultsTest, AClearCutShortLeavesTheRowsWithTheirDerivedTablesOrNone) {
  constexpr std::int64_t kDayMs = 86'400'000;
  auto reset = [this] {
    t_.exec("DELETE FROM activity_intervals");
    for (const std::int64_t day : {0, 1}) {
      const std::int64_t start = day * kDayMs + 3'600'000;
      ASSERT_TRUE(insert_or_merge_interval(
          *t_.db().conn, record(day == 0 ? "Code" : "Mail", start, start + 60'000, 60)));
    }
    t_.clock().set(3 * kDayMs);
    ASSERT_TRUE(fill_missing_daily_caches(*t_.db().conn, t_.clock()));
    mark_row_spans(*t_.db().conn->lock());
  };
  auto clear = [this](std::string& error) {
    auto cleared = clear_recorded_data(t_.db());
    if (!cleared) error = cleared.error();
    return cleared.has_value();
  };
  // What the next start finds.
  auto kept = [this] {
    t_.reopen();
    std::vector<std::string> tables;
    for (const char* sql :
         {"SELECT COUNT(*) FROM activity_intervals", "SELECT COUNT(*) FROM daily_summary_cache",
          "SELECT COUNT(*) FROM daily_app_cache", "SELECT COUNT(*) FROM daily_hour_cache",
          "SELECT COALESCE(SUM(interval_count), 0) FROM device_counts",
          "SELECT COUNT(*) FROM row_span_mark WHERE longest > 0",
          "SELECT COUNT(*) FROM sqlite_sequence WHERE seq > 0"}) {
      tables.push_back(std::to_string(t_.query_int(sql)));
    }
    return tables;
  };
  run_with_failing_writes(clear, reset, kept, {"2", "2", "2", "2", "2", "1", "1"},
                          {"0", "0", "0", "0", "0", "0", "0"});
}

TEST_F(StoreFaultsTest, ClosingTheOpenIntervalOnAFullDiskKeepsTheStoredRows) {
  ASSERT_TRUE(insert_or_merge_interval(*t_.db().conn, record("Code", 0, 10 * kSecond, 10)));
  vfs_.fail_from_now(FaultyVfs::Fault::kDiskFull);
  *t_.db().current_interval->lock() = record("Mail", 60 * kSecond, 60 * kSecond, 0);
  {
    std::lock_guard events(*t_.db().event_lock);
    finalize_current_interval(t_.db(), 90 * kSecond, "shutdown");
  }
  vfs_.heal();
  EXPECT_EQ(rows(), std::vector<std::string>{"Code:10"});
  EXPECT_EQ(integrity(), "ok");
}

TEST(OpenDatabaseFaultsTest, ReadOnlyFolderFailsWithAClearErrorAndLeavesNothing) {
  testing::TempDir dir;
  FaultyVfs vfs;
  vfs.fail_from_now(FaultyVfs::Fault::kReadOnly);
  FixedClock clock;
  auto db = open_database(platform::FakeKnownFolders(dir.path()), clock);
  vfs.heal();
  ASSERT_FALSE(db.has_value());
  // The same words as a folder the process may not write gives.
  EXPECT_EQ(db.error(),
            "unable to open database file: " + (dir.path() / "Quorlane" / "quorlane.db").string());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "Quorlane"));
}

}  // namespace
}  // namespace quorlane::db
