#include "backup/backup_import.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backup/backup_export.hpp"
#include "backup/backup_file.hpp"
#include "backup/backup_reader.hpp"
#include "backup/interval_handoff.hpp"
#include "backup/long_texts.hpp"
#include "common/text.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/intervals/interval_merge.hpp"
#include "db/intervals/interval_row.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::backup {
namespace {

// 2026-03-12 12:00:00 UTC.
constexpr std::int64_t kNow = 1773316800000;
// 2026-03-10 09:00:00 UTC.
constexpr std::int64_t kMarch10 = 1773133200000;
constexpr std::int64_t kHour = 3'600'000;

db::ActivityInterval editor(std::int64_t start, std::int64_t seconds,
                            std::string device = "laptop") {
  return {std::nullopt,
          start,
          start + seconds * 1000,
          seconds,
          "linux",
          std::move(device),
          "code",
          "Code",
          "main.cpp",
          std::nullopt,
          "Core Work",
          "normal",
          1,
          "app_switch",
          false};
}

std::string file_of(const std::vector<db::ActivityInterval>& intervals) {
  return write_backup(BackupMetadata{2, "2.5.5", 1, "laptop", "linux", intervals.size()},
                      intervals);
}

class BackupImportTest : public ::testing::Test {
 protected:
  Result<ImportResult> import(const std::vector<db::ActivityInterval>& intervals) {
    return import_backup_json(store_.db(), file_of(intervals));
  }
  std::int64_t rows() { return store_.query_int("SELECT COUNT(*) FROM activity_intervals"); }
  std::int64_t cached_active(std::string_view date) {
    return store_.query_int(
        "SELECT COALESCE(MAX(active_seconds), -1) FROM daily_summary_cache WHERE date_str = '" +
        std::string(date) + "'");
  }
  // Builds the caches of the past days as the start-up does.
  void fill_caches() {
    ASSERT_TRUE(db::fill_missing_daily_caches(*store_.db().conn, store_.clock()));
  }
  // Stands for everything an import could change: rows, their sync state and the caches.
  std::string fingerprint() {
    return std::to_string(rows()) + "/" +
           std::to_string(
               store_.query_int("SELECT COALESCE(SUM(sync_status), 0) FROM activity_intervals")) +
           "/" + std::to_string(store_.query_int("SELECT COUNT(*) FROM daily_summary_cache")) +
           "/" +
           std::to_string(store_.query_int(
               "SELECT COALESCE(SUM(active_seconds), 0) FROM daily_summary_cache")) +
           "/" + std::to_string(store_.query_int("SELECT COUNT(*) FROM daily_app_cache"));
  }

  testing::ScopedTimeZone tz_{"UTC"};
  testing::TestDatabase store_{kNow};
};

TEST_F(BackupImportTest, MergesSkippingDuplicatesAndCountsTouchedDays) {
  const auto a = editor(kMarch10, 60);
  const auto b = editor(kMarch10 + kHour, 120);
  const auto today = editor(kNow - kHour, 30);
  EXPECT_EQ(import({a, b, a, today}), (ImportResult{4, 3, 1, 2}));
  EXPECT_EQ(rows(), 3);
  // The same file again adds nothing and touches no day.
  EXPECT_EQ(import({a, b, a, today}), (ImportResult{4, 0, 4, 0}));
  EXPECT_EQ(rows(), 3);

  // Duplicates are decided by start, end, process and device only.
  auto renamed = a;
  renamed.window_title = "other.cpp";
  renamed.app_name = "Editor";
  renamed.category = "Other";
  auto elsewhere = a;
  elsewhere.device_name = "desktop";
  auto other_process = a;
  other_process.process_name = "Code";
  auto longer = a;
  longer.end_time += 1;
  EXPECT_EQ(import({renamed, elsewhere, other_process, longer}), (ImportResult{4, 3, 1, 1}));

  // New ids, waiting for upload, the file's device kept; the longer copy of `a` is its row.
  const auto stored = store_.intervals();
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[0].end_time, longer.end_time);
  EXPECT_EQ(stored[3].device_name, "desktop");
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM activity_intervals WHERE sync_status = 0"), 5);
  EXPECT_EQ(store_.query_int("SELECT MAX(id) FROM activity_intervals"), 5);
}

// The interval that was open when a backup was made comes back with the start, process and device
// of its row, which has grown since, or the file's copy has. It stays one row as long as the
// longer of the two; a row that grows waits to be uploaded again and its day is counted afresh.
TEST_F(BackupImportTest, AnIntervalWithAStoredStartIsThatRow) {
  const auto stored = editor(kMarch10, 240);
  ASSERT_TRUE(import({stored}));
  fill_caches();
  store_.exec("UPDATE activity_intervals SET sync_status = 1");
  ASSERT_EQ(cached_active("2026-03-10"), 240);

  auto grown = editor(kMarch10, 360);
  grown.end_reason = "screen_locked";
  grown.window_title = "other.cpp";
  struct Case {
    const char* what;
    std::vector<db::ActivityInterval> file;
    ImportResult expected;
    std::int64_t seconds;  // the row's end and duration after the import
    std::int64_t sync_status;
  };
  const Case cases[] = {
      {"a shorter copy, as in a backup made two minutes in",
       {editor(kMarch10, 120)},
       ImportResult{1, 0, 1, 0},
       240,
       1},
      {"an exact duplicate", {stored}, ImportResult{1, 0, 1, 0}, 240, 1},
      {"a grown copy, after a shorter one",
       {editor(kMarch10, 60), grown},
       ImportResult{2, 1, 1, 1},
       360,
       0},
      {"the grown copy again", {grown}, ImportResult{1, 0, 1, 0}, 360, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import(c.file), c.expected) << c.what;
    ASSERT_EQ(rows(), 1) << c.what;
    const auto row = store_.intervals().front();
    EXPECT_EQ(row.end_time, kMarch10 + c.seconds * 1000) << c.what;
    EXPECT_EQ(row.duration_seconds, c.seconds) << c.what;
    EXPECT_EQ(store_.query_int("SELECT sync_status FROM activity_intervals"), c.sync_status)
        << c.what;
    EXPECT_EQ(cached_active("2026-03-10"), c.seconds) << c.what;
  }
  // The grown copy brought its end reason; the row keeps what it was otherwise.
  const auto row = store_.intervals().front();
  EXPECT_EQ(row.end_reason, "screen_locked");
  EXPECT_EQ(row.window_title, "main.cpp");
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM import_grown"), 0);
}

// Another writer may have stored one start twice: the interval is the row reaching furthest,
// which the import key index lists last.
TEST_F(BackupImportTest, OfRowsSharingTheStartTheOneReachingFurthestIsThatRow) {
  store_.exec(
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, os_platform, "
      "device_name, process_name, app_name, window_title, category, sync_status) VALUES "
      "(1773133200000, 1773133500000, 300, 'linux', 'laptop', 'code', 'Code', 'main.cpp', "
      "'Core Work', 1), (1773133200000, 1773133320000, 120, 'linux', 'laptop', 'code', 'Code', "
      "'main.cpp', 'Core Work', 1)");
  const auto durations = [&] {
    return store_.query_texts(
        "SELECT group_concat(duration_seconds, ',') FROM (SELECT duration_seconds FROM "
        "activity_intervals ORDER BY id)");
  };
  EXPECT_EQ(import({editor(kMarch10, 240)}), (ImportResult{1, 0, 1, 0}));
  EXPECT_EQ(durations(), std::set<std::string>{"300,120"});
  EXPECT_EQ(import({editor(kMarch10, 400)}), (ImportResult{1, 1, 0, 1}));
  EXPECT_EQ(durations(), std::set<std::string>{"400,120"});
}

// A batch reads the stored keys where its intervals start only while they are few; past that each
// interval is looked up, and the duplicates are still found.
TEST_F(BackupImportTest, DuplicatesAmongManyStoredRowsAreFound) {
  std::vector<db::ActivityInterval> stored;
  constexpr std::int64_t kRows = 9;
  stored.reserve(kRows);
  for (std::int64_t minute = 0; minute < kRows; ++minute) {
    stored.push_back(editor(kMarch10 + minute * 60'000, 30));
  }
  ASSERT_TRUE(import(stored));
  EXPECT_EQ(import({stored.front(), stored.back()}), (ImportResult{2, 0, 2, 0}));
  EXPECT_EQ(rows(), kRows);
}

TEST_F(BackupImportTest, EmptyAndUnreadableTextsTouchNothing) {
  (void)import({editor(kMarch10, 60)});
  fill_caches();
  const std::string before = fingerprint();
  struct Case {
    const char* text;
    Result<ImportResult> expected;
  };
  const std::string bad_interval =
      file_of({editor(kMarch10 + kHour, 60), editor(kMarch10 + 2 * kHour, 60)});
  const std::string one_bad =
      bad_interval.substr(0, bad_interval.rfind("\"is_idle\"")) + "\"is_idle\": 0\n    }\n  ]\n}";
  // A fault after more intervals than one batch holds: the batches written before it go again.
  std::vector<db::ActivityInterval> many;
  for (int i = 0; std::cmp_less_equal(i, db::IntervalMerge::kBatchRows); ++i) {
    many.push_back(editor(kMarch10 - 48 * kHour + i * 60'000LL, 30));
  }
  const std::string many_text = file_of(many);
  const std::string late_bad =
      many_text.substr(0, many_text.rfind("\"is_idle\"")) + "\"is_idle\": null\n    }\n  ]\n}";
  const Case cases[] = {
      {late_bad.c_str(), fail(std::string(kUnreadableBackup))},
      {"[]", ImportResult{}},
      {R"({"metadata":{"version":2,"app_version":"x","exported_at":0,"export_device":"d",)"
       R"("export_platform":"p","total_intervals":9},"intervals":[]})",
       ImportResult{}},
      {"not json", fail(std::string(kUnreadableBackup))},
      {R"({"metadata":{}})", fail(std::string(kUnreadableBackup))},
      {one_bad.c_str(), fail(std::string(kUnreadableBackup))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(import_backup_json(store_.db(), c.text), c.expected)
        << std::string_view(c.text).substr(0, 80);
    EXPECT_EQ(fingerprint(), before) << std::string_view(c.text).substr(0, 80);
  }
  EXPECT_EQ(kUnreadableBackup, "Dữ liệu sao lưu không đúng định dạng JSON hợp lệ");
}

// A file the program reads in the page's stead imports as the page's reading of it would have: a
// byte-order mark is dropped and an ill-formed byte of a title is read as U+FFFD, where the exact
// bytes are no backup at all.
TEST_F(BackupImportTest, AFileReadAsPageTextImportsWhatThePageWouldHaveRead) {
  const testing::TempDir dir;
  const struct {
    const char* label;
    std::string_view before;     // bytes before the backup
    std::string_view title;      // of its one interval, as written in the file
    std::string_view stored_as;  // that title as stored
    bool exact_is_a_backup;      // whether the bytes as they are make a backup too
  } cases[] = {
      {"plain", "", "main.cpp", "main.cpp", true},
      {"a byte-order mark", "\xEF\xBB\xBF", "main.cpp", "main.cpp", false},
      {"an ill-formed byte", "", "m\xFFin.cpp", "m\xEF\xBF\xBDin.cpp", false},
      {"a character cut short", "", "m\xE1\xBAin.cpp", "m\xEF\xBF\xBDin.cpp", false},
  };
  std::int64_t start = kMarch10;
  for (const auto& c : cases) {
    auto interval = editor(start, 60);
    interval.window_title = "@TITLE@";
    std::string bytes = std::string(c.before) + file_of({interval});
    bytes.replace(bytes.find("@TITLE@"), 7, c.title);
    const std::filesystem::path path = dir.path() / "chosen.qlbak";
    std::ofstream(path, std::ios::binary) << bytes;

    EXPECT_EQ(import_backup_file(store_.db(), path, std::nullopt, FileReading::kAsPageText),
              (ImportResult{1, 1, 0, 1}))
        << c.label;
    EXPECT_EQ(store_.query_texts("SELECT window_title FROM activity_intervals WHERE start_time = " +
                                 std::to_string(start)),
              std::set<std::string>{std::string(c.stored_as)})
        << c.label;
    const Result<ImportResult> exact = import_backup_file(store_.db(), path);
    const Result<ImportResult> expected =
        c.exact_is_a_backup ? Result<ImportResult>(ImportResult{1, 0, 1, 0})
                            : Result<ImportResult>(fail(std::string(kUnreadableBackup)));
    EXPECT_EQ(exact, expected) << c.label;
    start += kHour;
  }
}

TEST_F(BackupImportTest, RebuildsThePastLocalDaysItTouched) {
  // Hanoi is UTC+7 all year: 23:30 UTC on March 9th is 06:30 on March 10th there.
  testing::ScopedTimeZone hanoi("Asia/Ho_Chi_Minh");
  constexpr std::int64_t kDay = 24 * kHour;
  auto conn = [&] { return store_.db().conn->lock(); };
  testing::insert_row(*conn(), testing::span_row(kMarch10 - kDay, 60, "Code", "Core Work"));
  testing::insert_row(*conn(), testing::span_row(kMarch10, 600, "Code", "Core Work"));
  testing::insert_row(*conn(), testing::span_row(kMarch10 + kDay, 120, "Code", "Core Work"));
  fill_caches();
  ASSERT_EQ(cached_active("2026-03-09"), 60);
  ASSERT_EQ(cached_active("2026-03-10"), 600);
  ASSERT_EQ(cached_active("2026-03-11"), 120);

  const std::int64_t utc_march9_2330 = kMarch10 - 9 * kHour - kHour / 2;
  const std::int64_t local_march10_2330 = utc_march9_2330 + 17 * kHour;
  EXPECT_EQ(import({editor(utc_march9_2330, 3600), editor(local_march10_2330, 3600)}),
            (ImportResult{2, 2, 0, 2}));
  // The local dates the intervals cover are touched: the day before keeps its figures, and the
  // day after, into which the second interval runs, counts its part of it.
  EXPECT_EQ(cached_active("2026-03-09"), 60);
  // The day ends at 23:59:59.999: the second interval counts its 1799 whole seconds before that.
  EXPECT_EQ(cached_active("2026-03-10"), 600 + 3600 + 1799);
  EXPECT_EQ(cached_active("2026-03-11"), 120 + 1800);
}

TEST_F(BackupImportTest, TimesOutsideTheCalendarAreStoredButNameNoDay) {
  const std::int64_t year_40000 = 1'200'000'000'000'000;
  std::vector<db::ActivityInterval> odd = {
      editor(INT64_MAX - 1000, 0), editor(year_40000, 1), editor(INT64_MIN, 0),
      editor(-100'000'000'000'000'000, 1), editor(INT64_MAX - 1000, 0)};
  odd[0].end_time = INT64_MAX;
  odd[2].end_time = INT64_MIN + 5;
  odd[4].start_time = INT64_MAX;
  odd[4].end_time = INT64_MAX;
  EXPECT_EQ(import(odd), (ImportResult{5, 5, 0, 0}));
  EXPECT_EQ(import({editor(kMarch10, 60)}), (ImportResult{1, 1, 0, 1}));
  EXPECT_EQ(cached_active("2026-03-10"), 60);
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM daily_summary_cache"), 1);
  EXPECT_EQ(rows(), 6);
}

// A failing write anywhere in the import leaves the database as it was and answers the
// database's text; no failed insert is counted as imported.
TEST_F(BackupImportTest, AnyFailedWriteRollsTheWholeImportBack) {
  (void)import({editor(kMarch10, 60)});
  fill_caches();
  const std::vector<db::ActivityInterval> batch = {editor(kMarch10 - 24 * kHour, 60),
                                                   editor(kMarch10 + kHour, 60),
                                                   editor(kMarch10 - 48 * kHour, 60)};
  // A long text fails while its reading is still ahead of the merge: it holds more than the
  // first batch and every chunk the reading may keep ready, and the reading stops as well.
  const std::size_t long_count =
      db::IntervalMerge::kBatchRows +
      (IntervalHandoff::kChunksWaiting + 3) * IntervalHandoff::kChunkIntervals;
  std::vector<db::ActivityInterval> long_text;
  long_text.reserve(long_count);
  for (std::size_t i = 0; i < long_count; ++i) {
    long_text.push_back(editor(kMarch10 - 96 * kHour + static_cast<std::int64_t>(i) * 60'000, 30));
  }
  for (const std::vector<db::ActivityInterval>* intervals : {&batch, &std::as_const(long_text)}) {
    for (int fail_at = 1; fail_at <= 3; ++fail_at) {
      const std::string before = fingerprint();
      store_.exec(
          "CREATE TEMP TRIGGER fail_insert BEFORE INSERT ON activity_intervals "
          "WHEN (SELECT COUNT(*) FROM activity_intervals) >= " +
          std::to_string(fail_at) + " BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
      EXPECT_EQ(import(*intervals), fail(std::string("disk is full")))
          << fail_at << " of " << intervals->size();
      EXPECT_EQ(fingerprint(), before) << fail_at << " of " << intervals->size();
      store_.exec("DROP TRIGGER fail_insert");
    }
  }
  const std::string before = fingerprint();
  store_.exec(
      "CREATE TEMP TRIGGER fail_clear BEFORE DELETE ON daily_summary_cache "
      "BEGIN SELECT RAISE(ABORT, 'cache is locked'); END");
  EXPECT_EQ(import(batch), fail(std::string("cache is locked")));
  EXPECT_EQ(fingerprint(), before);
  store_.exec("DROP TRIGGER fail_clear");
  EXPECT_EQ(import(batch), (ImportResult{3, 3, 0, 3}));
}

std::vector<db::ActivityInterval> without_ids(std::vector<db::ActivityInterval> intervals) {
  for (auto& interval : intervals) interval.id.reset();
  return intervals;
}

TEST_F(BackupImportTest, ExportImportExportKeepsEveryInterval) {
  auto odd = editor(kMarch10 + 5 * kHour, 42, "büro \"pc\"");
  odd.window_title = "Tab\twith\nbreaks \\ and 日本語";
  odd.site_domain = "example.com";
  odd.is_idle = true;
  odd.monitor_count = 3;
  odd.end_reason = "screen_locked";
  ASSERT_TRUE(import({editor(kMarch10, 60), odd, editor(kMarch10 - kHour, 5)}));
  const auto first = export_backup_json(store_.db(), std::nullopt, std::nullopt);
  ASSERT_TRUE(first);

  testing::TestDatabase other(kNow);
  EXPECT_EQ(import_backup_json(other.db(), *first), (ImportResult{3, 3, 0, 1}));
  const auto second = export_backup_json(other.db(), std::nullopt, std::nullopt);
  ASSERT_TRUE(second);
  const auto before = read_backup(*first, "x");
  const auto after = read_backup(*second, "x");
  ASSERT_TRUE(before && after);
  EXPECT_EQ(without_ids(*after), without_ids(*before));
  // Importing an export of the same database finds every interval already there.
  EXPECT_EQ(import_backup_json(store_.db(), *first), (ImportResult{3, 0, 3, 0}));
}

// An earlier version stored titles of any length, which every export wrote whole and every import
// (a restore too) refused for the whole file: "rows stored 0 of 3". The export now writes them, and
// the import reads them, cut on a character boundary to the tracker's title bound, so that a
// store holding one round-trips and so does a file an earlier build wrote.
TEST_F(BackupImportTest, AStoreHoldingATitleOf2MiBRoundTrips) {
  auto long_titled = editor(kMarch10 + kHour, 30);
  long_titled.window_title.clear();
  while (long_titled.window_title.size() <= (std::size_t{2} << 20U)) {
    long_titled.window_title += "Tiếng Việt 日本語 😀 ";
  }
  const std::vector<db::ActivityInterval> stored = {editor(kMarch10, 60), long_titled,
                                                    editor(kMarch10 + 2 * kHour, 5)};
  {
    // As an earlier version's import stored them.
    auto conn = store_.db().conn->lock();
    for (const auto& interval : stored) {
      auto insert = conn->prepare(db::kInsertNewRow);
      ASSERT_TRUE(insert);
      db::bind_new_row(*insert, interval);
      ASSERT_TRUE(insert->run());
    }
  }
  ASSERT_EQ(store_.intervals()[1].window_title, long_titled.window_title);
  auto cut = long_titled;
  cut.window_title = text::cut_to_utf16_units(long_titled.window_title, kCutTextUnits);

  const auto exported = export_backup_json(store_.db(), std::nullopt, std::nullopt);
  ASSERT_TRUE(exported);
  EXPECT_LT(exported->size(), std::size_t{16} << 10U);
  testing::TestDatabase restored(kNow);
  EXPECT_EQ(import_backup_json(restored.db(), *exported), (ImportResult{3, 3, 0, 1}));
  EXPECT_EQ(without_ids(restored.intervals()), (std::vector{stored[0], cut, stored[2]}));
  // Into the store it came from, every interval is already there.
  EXPECT_EQ(import_backup_json(store_.db(), *exported), (ImportResult{3, 0, 3, 0}));

  testing::TestDatabase from_older_build(kNow);
  EXPECT_EQ(import_backup_json(from_older_build.db(), file_of(stored)),
            (ImportResult{3, 3, 0, 1, 1}));
  EXPECT_EQ(without_ids(from_older_build.intervals()), (std::vector{stored[0], cut, stored[2]}));
}

// A row stored without a device name reads back, and so exports, as this computer's; importing
// that export must find the row instead of adding it a second time.
TEST_F(BackupImportTest, RowsWithoutDeviceNameAreFoundUnderThisComputersName) {
  store_.exec(
      "ALTER TABLE activity_intervals RENAME TO full_intervals;"
      "CREATE TABLE activity_intervals (id INTEGER PRIMARY KEY AUTOINCREMENT, start_time INTEGER "
      "NOT NULL, end_time INTEGER NOT NULL, duration_seconds INTEGER NOT NULL, os_platform TEXT, "
      "device_name TEXT, process_name TEXT NOT NULL, app_name TEXT NOT NULL, window_title TEXT "
      "NOT NULL, site_domain TEXT, category TEXT NOT NULL, window_state TEXT, monitor_count "
      "INTEGER, end_reason TEXT, is_idle INTEGER NOT NULL DEFAULT 0, sync_status INTEGER NOT NULL "
      "DEFAULT 0);"
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, category) VALUES (1773133200000, 1773133260000, 60, 'code', "
      "'Code', 'main.cpp', 'Core Work')");
  const auto exported = export_backup_json(store_.db(), std::nullopt, std::nullopt);
  ASSERT_TRUE(exported);
  EXPECT_EQ(import_backup_json(store_.db(), *exported), (ImportResult{1, 0, 1, 0}));
  EXPECT_EQ(rows(), 1);
}

TEST(ImportResultTest, JsonHasTheMembersInOrder) {
  EXPECT_EQ(import_result_json(ImportResult{5, 3, 2, 1}),
            R"({"total_records":5,"imported_count":3,"skipped_duplicates":2,)"
            R"("days_recalculated":1})");
}

}  // namespace
}  // namespace quorlane::backup
