#include "db/schema/open_database.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/fakes/fake_known_folders.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::db {
namespace {

namespace fs = std::filesystem;
using platform::FakeKnownFolders;
using testing::TempDir;
using testing::TestDatabase;

// Collects the first column of each result row into a set, so row order and duplicates do not
// matter. A failed prepare marks the test failed and returns an empty set.
std::set<std::string> names_of(TestDatabase& t, const std::string& sql) {
  std::set<std::string> names;
  auto conn = t.db().conn->lock();
  auto statement = conn->prepare(sql);
  EXPECT_TRUE(statement.has_value());
  while (statement && statement->step().value_or(false)) names.insert(statement->column_text(0));
  return names;
}

// Masks off the file-type bits so only permission bits are compared; a regular file whose mode is
// 0100600 gives 0600.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// With no folders the lookup fails, with only the roaming folder it uses that one, and once both
// are set the local folder wins; the product folder and file name are appended in either case.
TEST(OpenDatabaseTest, PathPrefersLocalThenRoamingFolder) {
  FakeKnownFolders folders;
  EXPECT_EQ(database_path(folders),
            Result<fs::path>(fail("Could not determine local app data directory")));
  folders.set_roaming("/home/u/.config");
  EXPECT_EQ(database_path(folders), fs::path("/home/u/.config/Quorlane/quorlane.db"));
  folders.set_local("/home/u/.local/share");
  EXPECT_EQ(database_path(folders), fs::path("/home/u/.local/share/Quorlane/quorlane.db"));
}

TEST(OpenDatabaseTest, NewFileGetsPrivateFolderAndFileAndTheWholeSchema) {
  TestDatabase t;
  EXPECT_EQ(mode_of(t.path().parent_path()), 0700u);
  EXPECT_EQ(mode_of(t.path()), 0600u);
  // The WAL file exists right after opening, before any write of the test's own, and must be
  // private too.
  EXPECT_TRUE(fs::exists(t.path().string() + "-wal"));
  EXPECT_EQ(mode_of(t.path().string() + "-wal"), 0600u);

  EXPECT_EQ(names_of(t, "SELECT name FROM sqlite_master WHERE type = 'table'"),
            (std::set<std::string>{
                "activity_intervals", "app_settings", "daily_summary_cache", "daily_app_cache",
                "daily_web_cache", "daily_hour_cache", "import_runs", "import_rows", "import_grown",
                "import_grown_base", "import_writer", "data_clears", "row_span_mark",
                "sqlite_sequence", "device_counts", "written_days"}));
  EXPECT_EQ(
      names_of(t, "SELECT name FROM pragma_index_list('activity_intervals') WHERE origin = 'c'"),
      (std::set<std::string>{"idx_intervals_start", "idx_intervals_end", "idx_intervals_import_key",
                             "idx_intervals_app", "idx_intervals_category", "idx_intervals_idle",
                             "idx_intervals_sync", "idx_intervals_device_end"}));
  // These column counts are fixed, so adding a column to either table means changing them here.
  EXPECT_EQ(t.query_int("SELECT COUNT(*) FROM pragma_table_info('activity_intervals')"), 16);
  EXPECT_EQ(t.query_int("SELECT COUNT(*) FROM pragma_table_info('daily_summary_cache')"), 12);
  EXPECT_EQ(names_of(t, "PRAGMA journal_mode"), std::set<std::string>{"wal"});
  EXPECT_EQ(t.query_int("PRAGMA synchronous"), 1);  // NORMAL
  // The start-up steps leave their six flags, the cache format and the caches' zone (its name and
  // rules) behind.
  EXPECT_EQ(t.query_int("SELECT COUNT(*) FROM app_settings"), 9);
}

// The insert leaves the device, platform, window, idle and sync columns out, so the second query
// passes only if the schema's defaults filled them and the row outlived the reopen.
TEST(OpenDatabaseTest, ReopeningKeepsRowsAndDefaultsFillOmittedColumns) {
  TestDatabase t;
  t.exec(
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, category) VALUES (1, 2, 3, 'p', 'a', 'w', 'c')");
  t.reopen();
  EXPECT_EQ(t.query_int("SELECT COUNT(*) FROM activity_intervals"), 1);
  EXPECT_EQ(t.query_int("SELECT COUNT(*) FROM activity_intervals WHERE os_platform = 'windows' AND "
                        "device_name = 'Unknown' AND window_state = 'normal' AND monitor_count = 1 "
                        "AND end_reason = 'app_switch' AND is_idle = 0 AND sync_status = 0"),
            1);
}

// Four kilobytes of 'x' stand where the database should be; the open must fail with SQLite's own
// text and leave the file's size unchanged with no -wal or -shm beside it.
TEST(OpenDatabaseTest, FileThatIsNotADatabaseFailsWithSqliteWordsAndIsLeftAlone) {
  TempDir dir;
  const fs::path db_file = dir.path() / "Quorlane" / "quorlane.db";
  fs::create_directories(db_file.parent_path());
  const std::string garbage(4096, 'x');
  write_file(db_file, garbage);

  FixedClock clock;
  auto db = open_database(FakeKnownFolders(dir.path()), clock);
  ASSERT_FALSE(db.has_value());
  EXPECT_EQ(db.error(), "file is not a database");
  EXPECT_EQ(fs::file_size(db_file), garbage.size());
  EXPECT_FALSE(fs::exists(db_file.string() + "-wal"));
  EXPECT_FALSE(fs::exists(db_file.string() + "-shm"));
}

TEST(OpenDatabaseTest, UnusablePathsFailWithTextAndCreateNoFile) {
  TempDir dir;
  FixedClock clock;
  struct Case {
    const char* label;
    fs::path data_folder;
    std::string expected;
  };
  // The first case puts the data folder under this plain file, so the product folder cannot be
  // created.
  write_file(dir.path() / "plain-file", "");
  fs::create_directories(dir.path() / "dir-as-db" / "Quorlane" / "quorlane.db");
  // Byte 0xff cannot start a UTF-8 sequence, so this path must be refused before anything is
  // created under it.
  const fs::path bad_utf8 = dir.path() / "bad\xff";
  const Case cases[] = {
      {"data folder below a file", dir.path() / "plain-file", "Not a directory"},
      {"database path is a folder", dir.path() / "dir-as-db",
       "unable to open database file: " + (dir.path() / "dir-as-db/Quorlane/quorlane.db").string()},
      {"path not UTF-8", bad_utf8, "Database path is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    auto db = open_database(FakeKnownFolders(c.data_folder), clock);
    ASSERT_FALSE(db.has_value()) << c.label;
    EXPECT_EQ(db.error(), c.expected) << c.label;
  }
  // After the loop, nothing was created below the bad path, and the folder standing where the
  // database file should be is still empty.
  EXPECT_FALSE(fs::exists(bad_utf8 / "Quorlane" / "quorlane.db"));
  EXPECT_TRUE(fs::is_empty(dir.path() / "dir-as-db" / "Quorlane" / "quorlane.db"));
}

TEST(OpenDatabaseTest, UnwritableFolderFailsWithoutCreatingAnything) {
  // Root can write into folders without write permission, so the test could not fail as meant.
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  const fs::path product = dir.path() / "Quorlane";
  fs::create_directories(product);
  // Read and search but no write, so the database file cannot be created inside.
  fs::permissions(product, fs::perms::owner_read | fs::perms::owner_exec);
  FixedClock clock;
  auto db = open_database(FakeKnownFolders(dir.path()), clock);
  // Permissions are restored before the assertions so that a failing ASSERT still leaves a folder
  // the temporary directory can remove.
  fs::permissions(product, fs::perms::owner_all);
  ASSERT_FALSE(db.has_value());
  EXPECT_EQ(db.error(), "unable to open database file: " + (product / "quorlane.db").string());
  // An empty folder shows that no database, WAL or shared-memory file was left behind.
  EXPECT_TRUE(fs::is_empty(product));
}

}  // namespace
}  // namespace quorlane::db
