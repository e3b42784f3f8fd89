/*
 * Exercises export_backup_json and export_backup_to_scratch on a test database with a fixed clock
 * and the time zone set to UTC. The fixture adds rows with chosen start and end times, and reads
 * an export back through read_backup to list its ids in file order. The checks cover the exact
 * text of an empty export, which bounds select rows, the defaults given to rows of an older table
 * layout, and that two exports differ only in their time. They also check that a scratch-file
 * export reads back byte for byte as the in-memory text and leaves no file once dropped or timed
 * out.
 */
#include "backup/backup_export.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_reader.hpp"
#include "common/json_writer.hpp"
#include "db/intervals/interval_row.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::backup {
namespace {

namespace fs = std::filesystem;

// 2026-03-12 12:00:00 UTC.
constexpr std::int64_t kNow = 1773316800000;

// This computer's device name as a JSON string.
std::string quoted_device() {
  // append_string writes the name with its quotes and escapes, so it can be spliced into the
  // expected texts.
  std::string out;
  json::append_string(out, db::current_device_name());
  return out;
}

class BackupExportTest : public ::testing::Test {
 protected:
  // Duration comes out in whole seconds: 1000 to 5000 ms gives 4. The end is then set exactly, and
  // the new row's id is returned.
  std::int64_t add(std::int64_t start, std::int64_t end, std::string title = "untitled") {
    testing::TestRow row = testing::span_row(start, (end - start) / 1000, "Editor", "Core Work");
    row.end_time = end;
    row.window_title = std::move(title);
    return testing::insert_row(*store_.db().conn->lock(), row);
  }
  // The ids of the exported intervals, in file order.
  std::vector<std::int64_t> exported_ids(std::optional<std::int64_t> start,
                                         std::optional<std::int64_t> end) {
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value; a
    // failed export reads as empty text and gives no ids.
    const auto text = export_backup_json(store_.db(), start, end);
    EXPECT_TRUE(text);
    const auto intervals = read_backup(text.value_or(""), "x");
    EXPECT_TRUE(intervals);
    std::vector<std::int64_t> ids;
    for (const auto& interval : intervals.value_or(std::vector<db::ActivityInterval>{})) {
      // An interval read back without an id shows as -1.
      ids.push_back(interval.id.value_or(-1));
    }
    return ids;
  }

  // Declared before store_, so the zone is set before the database is built and is restored only
  // after it is gone.
  testing::ScopedTimeZone tz_{"UTC"};
  testing::TestDatabase store_{kNow};
};

TEST_F(BackupExportTest, EmptyDatabaseGivesTheEmptyFile) {
  // With no rows, the list is written inline as [] and total_intervals is 0; exported_at is the
  // fixed clock's kNow.
  EXPECT_EQ(export_backup_json(store_.db(), std::nullopt, std::nullopt),
            "{\n"
            "  \"metadata\": {\n"
            "    \"version\": 2,\n"
            "    \"app_version\": \"2.5.5\",\n"
            "    \"exported_at\": 1773316800000,\n"
            "    \"export_device\": " +
                quoted_device() +
                ",\n"
                "    \"export_platform\": \"linux\",\n"
                "    \"total_intervals\": 0\n"
                "  },\n"
                "  \"intervals\": []\n"
                "}");
}

TEST_F(BackupExportTest, WindowNeedsBothBoundsAndKeepsWholeRowsOnly) {
  // The spans are early 1000–5000, inside 2000–3000, exact 2000–4000, late 3000–4001, and first
  // 500–900, inserted last; exports follow start order, so first leads.
  const auto early = add(1000, 5000);
  const auto inside = add(2000, 3000);
  const auto exact = add(2000, 4000);
  const auto late = add(3000, 4001);
  const auto first = add(500, 900);
  struct Case {
    const char* label;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
    std::vector<std::int64_t> ids;
  };
  // One bound alone filters nothing. With both, only rows lying wholly within [start, end] stay:
  // early starts before 2000 and late ends at 4001, so both drop. A start after the end keeps
  // none.
  const Case cases[] = {
      {"no bounds", std::nullopt, std::nullopt, {first, early, inside, exact, late}},
      {"start only", 2000, std::nullopt, {first, early, inside, exact, late}},
      {"end only", std::nullopt, 4000, {first, early, inside, exact, late}},
      {"both bounds, inclusive", 2000, 4000, {inside, exact}},
      {"empty window", 4000, 2000, {}},
  };
  for (const Case& c : cases) {
    auto ids = exported_ids(c.start, c.end);
    // Equal starts come in no defined order.
    if (ids.size() == 5) std::sort(ids.begin() + 2, ids.begin() + 4);
    EXPECT_EQ(ids, c.ids) << c.label;
  }
}

TEST_F(BackupExportTest, LegacyRowsGetDefaultsAndUnreadableRowsAreLeftOut) {
  // Swaps in an untyped table so that rows can hold NULLs the current schema would refuse. Row 4
  // lacks platform, device, window state, monitor count and end reason; row 5 lacks a process
  // name.
  store_.exec(
      "DROP TABLE activity_intervals;"
      "CREATE TABLE activity_intervals (id INTEGER PRIMARY KEY AUTOINCREMENT, start_time, "
      "end_time, duration_seconds, os_platform, device_name, process_name, app_name, "
      "window_title, site_domain, category, window_state, monitor_count, end_reason, is_idle, "
      "sync_status);"
      "INSERT INTO activity_intervals VALUES (4, 1000, 61000, 60, NULL, NULL, 'code', 'Code', "
      "'Ti\xE1\xBA\xBFng \"Vi\xE1\xBB\x87t\"\tend', NULL, 'Core Work', NULL, NULL, NULL, 0, 0);"
      "INSERT INTO activity_intervals VALUES (5, 2000, 3000, 1, 'linux', 'pc', NULL, 'Code', "
      "'x', NULL, 'Core Work', 'normal', 1, 'app_switch', 0, 0);");
  const auto text = export_backup_json(store_.db(), std::nullopt, std::nullopt);
  ASSERT_TRUE(text);
  // Only the interval list is compared, since the metadata holds this computer's name and the
  // time.
  const std::string interval_part = text->substr(text->find("\"intervals\""));
  // Row 4's NULLs come back as windows, this computer's name, normal, 1 and app_switch. Its
  // title's quotes and tab are escaped while its non-ASCII bytes pass through raw. Row 5 is left
  // out, so total_intervals below is 1.
  EXPECT_EQ(interval_part,
            "\"intervals\": [\n"
            "    {\n"
            "      \"id\": 4,\n"
            "      \"start_time\": 1000,\n"
            "      \"end_time\": 61000,\n"
            "      \"duration_seconds\": 60,\n"
            "      \"os_platform\": \"windows\",\n"
            "      \"device_name\": " +
                quoted_device() +
                ",\n"
                "      \"process_name\": \"code\",\n"
                "      \"app_name\": \"Code\",\n"
                "      \"window_title\": \"Tiếng \\\"Việt\\\"\\tend\",\n"
                "      \"site_domain\": null,\n"
                "      \"category\": \"Core Work\",\n"
                "      \"window_state\": \"normal\",\n"
                "      \"monitor_count\": 1,\n"
                "      \"end_reason\": \"app_switch\",\n"
                "      \"is_idle\": false\n"
                "    }\n"
                "  ]\n"
                "}");
  EXPECT_NE(text->find("\"total_intervals\": 1\n"), std::string::npos);
}

TEST_F(BackupExportTest, TwoExportsOfUnchangedDataDifferOnlyInTheirTime) {
  add(1000, 2000);
  add(3000, 9000, "second");
  const auto first = export_backup_json(store_.db(), std::nullopt, std::nullopt);
  // Advances the test clock by 5 s, so only exported_at should move from kNow to kNow + 5000.
  store_.clock().advance(5000);
  const auto second = export_backup_json(store_.db(), std::nullopt, std::nullopt);
  ASSERT_TRUE(first && second);
  std::string expected = *first;
  const std::string stamp = std::to_string(kNow);
  // The first occurrence of the stamp is exported_at, since the row times here are far smaller
  // numbers.
  expected.replace(expected.find(stamp), stamp.size(), std::to_string(kNow + 5000));
  EXPECT_EQ(*second, expected);
  // Exporting twice neither adds nor removes rows.
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM activity_intervals"), 2);
}

// The text of `backup`: its head, its file, its tail.
std::string text_of(SpooledBackup& backup) {
  // Reads list_bytes from the file's current position, so this relies on the export leaving that
  // position at the file's start.
  std::string text = backup.head;
  std::string list(backup.list_bytes, '\0');
  EXPECT_EQ(std::fread(list.data(), 1, list.size(), backup.list.file()), list.size());
  return text.append(list).append(backup.tail);
}

// The uploads' backup used to be built in memory: it is written to a private scratch file beside
// the database as the rows are read, and reads back as the export's text byte for byte, for no
// row, one, or many; the file goes with it. Past its deadline the export stops with its own text
// and leaves no file.
TEST_F(BackupExportTest, AScratchExportIsTheSameTextAndStopsAtItsDeadline) {
  // Scratch files are made beside the database, so its folder is searched for names with the
  // upload scratch prefix.
  const fs::path folder = store_.db().conn->lock()->file_path().parent_path();
  auto scratch_files = [&folder] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(files::kUploadScratchPrefix)) names.push_back(name);
    }
    return names;
  };
  const std::int64_t first = kNow - 86'400'000;
  std::int64_t stored = 0;
  // The last count passes the rows between two looks at the deadline.
  for (const std::int64_t rows : {0, 1, 9000}) {
    SCOPED_TRACE(rows);
    for (; stored < rows; ++stored) {
      // Each title holds a quote, so escaping goes through the scratch path too.
      add(first + stored * 1000, first + stored * 1000 + 500, "t\"" + std::to_string(stored));
    }
    auto backup = export_backup_to_scratch(store_.db(), kNoDeadline);
    ASSERT_TRUE(backup) << backup.error();
    ASSERT_EQ(scratch_files().size(), 1U);
    // Masks the permissions to the nine mode bits; only the owner may read and write.
    EXPECT_EQ(static_cast<unsigned>(fs::status(backup->list.path()).permissions() & fs::perms::all),
              0600U);
    const std::string text = text_of(*backup);
    // size() must equal the length of head, file and tail together.
    EXPECT_EQ(backup->size(), text.size());
    EXPECT_EQ(text, export_backup_json(store_.db(), std::nullopt, std::nullopt));
    // Assigning a failure drops the held backup, which must remove its scratch file.
    backup = fail("dropped");
    EXPECT_TRUE(scratch_files().empty());
  }
  // A deadline of now has already passed when the export checks it, so it fails with its own
  // message and leaves no file behind.
  const auto late = export_backup_to_scratch(store_.db(), std::chrono::steady_clock::now());
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), "Hết thời gian tạo bản sao lưu");
  EXPECT_TRUE(scratch_files().empty());
}

}  // namespace
}  // namespace quorlane::backup
