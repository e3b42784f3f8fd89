/*
 * Tests opening database files in the layouts earlier versions left. The fixture writes raw SQL
 * through sqlite3 at the path the fake known folders give, then opens the file with a fixed clock
 * in UTC. Results are read back as pipe-joined text lines, so whole tables and schemas compare as
 * strings. The cases cover added columns and indexes, the device list, marking rows already
 * uploaded, how a stored flag decides whether a migration repeats, and cache-format changes.
 * Others cover quoting a device name that becomes a column default, and a migration that fails
 * partway while the open goes on.
 */
#include "db/schema/migrations.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/local_time.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/intervals/device_list.hpp"
#include "db/schema/open_database.hpp"
#include "db/schema/schema.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "support/test_support.hpp"
#include "tracker/device_name.hpp"

namespace quorlane::db {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kNow = 1'773'316'800'000;  // 2026-03-12 12:00 UTC

// The first layout: no platform, device, window, end reason or upload columns, and a summary
// cache without context switches. Two rows on 2026-03-10, one today.
constexpr const char* kOldestLayout = R"sql(
CREATE TABLE activity_intervals (id INTEGER PRIMARY KEY AUTOINCREMENT,
  start_time INTEGER NOT NULL, end_time INTEGER NOT NULL, duration_seconds INTEGER NOT NULL,
  process_name TEXT NOT NULL, app_name TEXT NOT NULL, window_title TEXT NOT NULL,
  site_domain TEXT, category TEXT NOT NULL, is_idle INTEGER NOT NULL DEFAULT 0);
CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, app_name,
  window_title, site_domain, category, is_idle) VALUES
  (1773136800000, 1773137400000, 600, 'code.exe', 'VS Code', 'main.cpp', NULL, 'Development', 0),
  (1773137400000, 1773137700000, 300, 'chrome.exe', 'Google Chrome', 'Docs', 'docs.rs',
   'Browser / Search', 0),
  (1773306000000, 1773306060000, 60, 'code.exe', 'VS Code', 'main.cpp', NULL, 'Development', 0);
)sql";

// The layout before uploads and context switches: every column but sync_status.
constexpr const char* kBeforeUploadsLayout = R"sql(
CREATE TABLE activity_intervals (id INTEGER PRIMARY KEY AUTOINCREMENT,
  start_time INTEGER NOT NULL, end_time INTEGER NOT NULL, duration_seconds INTEGER NOT NULL,
  os_platform TEXT NOT NULL DEFAULT 'windows', device_name TEXT NOT NULL DEFAULT 'Unknown',
  process_name TEXT NOT NULL, app_name TEXT NOT NULL, window_title TEXT NOT NULL,
  site_domain TEXT, category TEXT NOT NULL, window_state TEXT NOT NULL DEFAULT 'normal',
  monitor_count INTEGER NOT NULL DEFAULT 1, end_reason TEXT NOT NULL DEFAULT 'app_switch',
  is_idle INTEGER NOT NULL DEFAULT 0);
CREATE TABLE app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE daily_summary_cache (date_str TEXT PRIMARY KEY, start_ms INTEGER NOT NULL,
  end_ms INTEGER NOT NULL, active_seconds INTEGER NOT NULL, idle_seconds INTEGER NOT NULL,
  top_app TEXT, categories_json TEXT NOT NULL, longest_core_streak_seconds INTEGER NOT NULL,
  day_type TEXT NOT NULL, focus_score REAL NOT NULL);
INSERT INTO activity_intervals (id, start_time, end_time, duration_seconds, device_name,
  process_name, app_name, window_title, category) VALUES
  (100, 1773136800000, 1773137400000, 600, 'desk', 'code', 'VS Code', 'a', 'Core Work'),
  (120, 1773137400000, 1773138000000, 600, 'desk', 'term', 'Terminal', 'b', 'Core Work'),
  (121, 1773138000000, 1773138600000, 600, 'desk', 'code', 'VS Code', 'c', 'Core Work');
)sql";

class MigrationsTest : public ::testing::Test {
 protected:
  // The file the tests write; its parent folder is removed between cases to start from nothing.
  fs::path path() const { return dir_.path() / "Quorlane" / "quorlane.db"; }

  // Leaves a database file as an earlier version wrote it.
  void write_file(const std::string& sql) {
    fs::create_directories(path().parent_path());
    // A bare connection writes the file, so none of the program's own open steps run.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &raw), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error);
    // The error text is copied before sqlite3_free releases it, and the connection is closed
    // before the assertion, so a failed script still leaves the file closed.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(raw);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }

  // Opens the way the program does; the tests below show this upgrades the layout and sets the
  // migration flags.
  Database open() {
    auto db = open_database(folders_, clock_);
    EXPECT_TRUE(db.has_value()) << db.error();
    return std::move(*db);
  }

  // Each result row becomes one string with every column followed by "|", and NULL written out as
  // the word. For example, a row ('a', NULL) gives "a|NULL|". A statement that fails to prepare is
  // reported and yields no lines.
  static std::vector<std::string> column_texts(Database& db, const std::string& sql) {
    auto conn = db.conn->lock();
    auto stmt = conn->prepare(sql);
    EXPECT_TRUE(stmt.has_value()) << stmt.error() << " in " << sql;
    std::vector<std::string> out;
    if (!stmt) return out;
    // The loop stops at the first step that errors or reports no more rows.
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      std::string line;
      for (int i = 0; i < sqlite3_column_count(stmt->handle()); ++i) {
        line += (stmt->is_null(i) ? "NULL" : stmt->column_text(i)) + "|";
      }
      out.push_back(line);
    }
    return out;
  }

  // Turns the lines into a set, so comparisons ignore row order.
  static std::set<std::string> set_of(Database& db, const std::string& sql) {
    const auto texts = column_texts(db, sql);
    return {texts.begin(), texts.end()};
  }

  // Every table's rows and the whole schema, to compare two opens.
  static std::vector<std::string> dump(Database& db) {
    std::vector<std::string> all = column_texts(db,
                                                "SELECT type, name, sql FROM sqlite_master "
                                                "ORDER BY name");
    for (const std::string& table :
         column_texts(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
      // Strips the trailing "|" that column_texts adds to each table name.
      const std::string name = table.substr(0, table.size() - 1);
      auto lines = column_texts(db, "SELECT * FROM " + name);
      std::sort(lines.begin(), lines.end());
      for (auto& line : lines) all.push_back(name + ": " + line);
    }
    return all;
  }

  // The app_settings rows a fully opened file holds: the time zone and its rules that the cache
  // was built under, cache_version 3, and one flag set to 1 for each migration.
  static std::set<std::string> flags() {
    return {"cache_time_zone|UTC|",
            "cache_time_zone_rules|" + local_zone_rules() + "|",
            "cache_version|3|",
            "migrations_applied_v1_2_1|1|",
            "migrations_applied_v1_2|1|",
            "migrations_applied_v1_3_0|1|",
            "migrations_applied_v2_5_2|1|",
            "migrations_applied_v2_5_3|1|",
            "migrations_applied_linux_v2_5_4|1|"};
  }

  // Pins the zone to UTC, so day strings and the cache_time_zone flag are predictable.
  testing::ScopedTimeZone tz_{"UTC"};
  testing::TempDir dir_;
  platform::FakeKnownFolders folders_{dir_.path()};
  FixedClock clock_{kNow};
};

TEST_F(MigrationsTest, OldestLayoutIsBroughtUpToDateAndASecondOpenChangesNothing) {
  write_file(kOldestLayout);
  Database db = open();
  // Rows migrated from the oldest layout take this machine's device name.
  const std::string device = tracker::device_name();
  // The new columns take their defaults, and the old categories are renamed: Development becomes
  // Core Work, and Browser / Search becomes Research & Reading.
  EXPECT_EQ(
      column_texts(db,
                   "SELECT os_platform, device_name, window_state, monitor_count, "
                   "end_reason, sync_status, category FROM activity_intervals ORDER BY id"),
      (std::vector<std::string>{"windows|" + device + "|normal|1|app_switch|0|Core Work|",
                                "windows|" + device + "|normal|1|app_switch|0|Research & Reading|",
                                "windows|" + device + "|normal|1|app_switch|0|Core Work|"}));
  // origin 'c' keeps indexes made by CREATE INDEX and leaves out automatic ones from keys.
  EXPECT_EQ(
      set_of(db,
             "SELECT name FROM pragma_index_list('activity_intervals') "
             "WHERE origin = 'c'"),
      (std::set<std::string>{"idx_intervals_start|", "idx_intervals_import_key|",
                             "idx_intervals_end|", "idx_intervals_app|", "idx_intervals_category|",
                             "idx_intervals_idle|", "idx_intervals_sync|", "idx_intervals_device|",
                             "idx_intervals_platform|", "idx_intervals_device_end|"}));
  EXPECT_EQ(column_texts(db, "SELECT COUNT(*) FROM pragma_table_info('daily_summary_cache')"),
            std::vector<std::string>{"12|"});
  // The device list is filled from the old rows and follows what the fixes did to them.
  EXPECT_EQ(column_texts(db,
                         "SELECT device_name, os_platform, interval_count, last_active_ms FROM "
                         "device_counts"),
            column_texts(db,
                         "SELECT device_name, os_platform, COUNT(*), MAX(end_time) FROM "
                         "activity_intervals GROUP BY device_name, os_platform"));
  EXPECT_EQ(set_of(db, "SELECT key, value FROM app_settings"), flags());
  // The open leaves the caches to the reports; once filled, the past day is cached, today is not.
  EXPECT_EQ(column_texts(db, "SELECT COUNT(*) FROM daily_summary_cache"),
            std::vector<std::string>{"0|"});
  // The past day's two rows give 600 + 300 = 900 seconds, with VS Code on top; today's row is left
  // uncached.
  ASSERT_TRUE(fill_missing_daily_caches(*db.conn, clock_));
  EXPECT_EQ(column_texts(db, "SELECT date_str, active_seconds, top_app FROM daily_summary_cache"),
            std::vector<std::string>{"2026-03-10|900|VS Code|"});

  const auto first = dump(db);
  // Releases the first handle before the second open reads the same file.
  db = Database{};
  Database again = open();
  EXPECT_EQ(dump(again), first);
}

// The name is passed straight to upgrade_schema, where it becomes the default of the new device
// column. Each name, including ones with quotes and SQL text, must come back exactly, and all
// three rows must remain.
TEST_F(MigrationsTest, DeviceNameIsQuotedWhereItBecomesTheColumnDefault) {
  const char* names[] = {"O'Neil-PC", "x', 'y'); DROP TABLE activity_intervals; --", "''"};
  for (const char* name : names) {
    fs::remove_all(path().parent_path());
    write_file(kOldestLayout);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &raw), SQLITE_OK);
    Database db = make_database(Connection(raw), clock_);
    ASSERT_TRUE(create_schema(*db.conn->lock()).has_value());
    upgrade_schema(db, name);
    run_startup_migrations(db);
    EXPECT_EQ(set_of(db, "SELECT device_name FROM activity_intervals"),
              std::set<std::string>{std::string(name) + "|"});
    EXPECT_EQ(column_texts(db, "SELECT COUNT(*) FROM activity_intervals"),
              std::vector<std::string>{"3|"});
  }
}

// Rows with an id up to the stored last uploaded id are marked uploaded. "120" and "+120" mark
// rows 100 and 120 but not 121. A missing value, text, a negative number, a value beyond the
// 64-bit range or "+-5" marks none. The sync index exists in every case.
TEST_F(MigrationsTest, UploadedRowsAreMarkedFromTheLastUploadedId) {
  struct Case {
    std::optional<std::string> last_id;
    std::set<std::string> uploaded;
  };
  const Case cases[] = {
      {"120", {"100|", "120|"}},
      {"+120", {"100|", "120|"}},
      {"abc", {}},
      {std::nullopt, {}},
      {"-5", {}},
      {"99999999999999999999", {}},
      {"+-5", {}},
  };
  for (const Case& c : cases) {
    fs::remove_all(path().parent_path());
    std::string sql = kBeforeUploadsLayout;
    if (c.last_id) {
      // The value is spliced into the script as text, so each case stores exactly these
      // characters.
      sql += "INSERT INTO app_settings VALUES ('last_synced_enterprise_id', '" + *c.last_id + "');";
    }
    write_file(sql);
    Database db = open();
    EXPECT_EQ(set_of(db, "SELECT id FROM activity_intervals WHERE sync_status = 1"), c.uploaded)
        << c.last_id.value_or("(none)");
    EXPECT_EQ(column_texts(db, "SELECT COUNT(*) FROM activity_intervals"),
              std::vector<std::string>{"3|"});
    EXPECT_EQ(set_of(db,
                     "SELECT name FROM pragma_index_list('activity_intervals') "
                     "WHERE name = 'idx_intervals_sync'"),
              std::set<std::string>{"idx_intervals_sync|"});
  }
}

// Only a stored value that reads as applied skips the migration; in these cases, the text '1', the
// integer 1, and a blob. When it runs, the migration cuts the row's end to its recorded 60
// seconds, clears the cached days, and writes the text '1'.
TEST_F(MigrationsTest, FlagsDecideWhetherAFixRunsAgain) {
  struct Case {
    const char* flag_value;  // SQL value stored under the flag
    bool runs;
  };
  const Case cases[] = {{"'1'", false},
                        {"'0'", true},
                        {"'true'", true},
                        {"'01'", true},
                        // Unreadable (not text): a fix that shortens rows must not run twice.
                        {"x'31'", false},
                        {"1", false}};
  for (const Case& c : cases) {
    fs::remove_all(path().parent_path());
    {
      // The first open builds a fresh file. The block then stores a row whose span is 600 s but
      // whose duration is 60 s, plus a cached day, and overwrites the flag. The handle closes at
      // the end of the block, before the reopen.
      Database db = open();
      auto conn = db.conn->lock();
      ASSERT_TRUE(conn->exec_batch(
          std::string("INSERT INTO activity_intervals (start_time, end_time, duration_seconds, "
                      "process_name, app_name, window_title, category) VALUES "
                      "(1773136800000, 1773137400000, 60, 'p', 'A', 't', 'Core Work');"
                      "INSERT INTO daily_summary_cache (date_str, start_ms, end_ms, "
                      "active_seconds, idle_seconds, categories_json, "
                      "longest_core_streak_seconds, day_type, focus_score) VALUES "
                      "('2026-01-01', 0, 0, 5, 0, '{}', 0, 'Other', 0);"
                      "UPDATE app_settings SET value = ") +
          c.flag_value + " WHERE key = 'migrations_applied_v1_2_1'"));
    }
    Database db = open();
    // Shortened means the end is now start + 60000 ms, matching the 60 recorded seconds.
    const bool shortened = column_texts(db, "SELECT end_time FROM activity_intervals") ==
                           std::vector<std::string>{"1773136860000|"};
    const bool caches_cleared =
        column_texts(db,
                     "SELECT COUNT(*) FROM daily_summary_cache WHERE date_str = "
                     "'2026-01-01'") == std::vector<std::string>{"0|"};
    EXPECT_EQ(shortened, c.runs) << c.flag_value;
    EXPECT_EQ(caches_cleared, c.runs) << c.flag_value;
    if (c.runs) {
      EXPECT_EQ(column_texts(db,
                             "SELECT value FROM app_settings WHERE key = "
                             "'migrations_applied_v1_2_1'"),
                std::vector<std::string>{"1|"});
    }
  }
}

// Deleting cache_version marks the caches as an older format. The next open drops the summaries
// with zero active seconds and keeps the one with 10. A later open that finds the version keeps
// all three inserted again.
TEST_F(MigrationsTest, OldCacheFormatLosesOnlyEmptySummaries) {
  const char* markers =
      "INSERT INTO daily_summary_cache (date_str, start_ms, end_ms, active_seconds, idle_seconds, "
      "categories_json, longest_core_streak_seconds, day_type, focus_score) VALUES "
      "('2026-02-01', 0, 0, 0, 0, '{}', 0, 'Other', 0),"
      "('2026-02-02', 0, 0, 0, 50, '{}', 0, 'Offline Day', 0),"
      "('2026-02-03', 0, 0, 10, 0, '{}', 0, 'Offline Day', 0)";
  {
    Database db = open();
    ASSERT_TRUE(db.conn->lock()->exec_batch(markers));
    ASSERT_TRUE(
        db.conn->lock()->exec_batch("DELETE FROM app_settings WHERE key = "
                                    "'cache_version'"));
  }
  {
    Database db = open();
    EXPECT_EQ(set_of(db, "SELECT date_str FROM daily_summary_cache"),
              std::set<std::string>{"2026-02-03|"});
    EXPECT_EQ(set_of(db, "SELECT key, value FROM app_settings"), flags());
    ASSERT_TRUE(
        db.conn->lock()->exec_batch("DELETE FROM daily_summary_cache; " + std::string(markers)));
  }
  Database db = open();
  EXPECT_EQ(column_texts(db, "SELECT COUNT(*) FROM daily_summary_cache"),
            std::vector<std::string>{"3|"});
}

// An older program keeps the summaries but knows nothing of the start hours: whatever it did to
// them, a file it last wrote gets them all rebuilt from the rows.
TEST_F(MigrationsTest, StartHoursAreRebuiltAfterAnotherCacheFormatWroteTheFile) {
  // After the file is filled, the hour cache is altered and an unrelated day is added, then
  // cache_version is set back to 2. The next open rebuilds the hour cache from the rows: the
  // altered value is 900 again and the added day is gone.
  write_file(kOldestLayout);
  const std::string read_hours =
      "SELECT date_str, hour, weekday, active_seconds FROM daily_hour_cache ORDER BY 1, 2, 4 DESC";
  {
    Database db = open();
    ASSERT_TRUE(fill_missing_daily_caches(*db.conn, clock_));
    ASSERT_EQ(column_texts(db, read_hours), std::vector<std::string>{"2026-03-10|10|2|900|"});
    ASSERT_TRUE(db.conn->lock()->exec_batch(
        "UPDATE daily_hour_cache SET active_seconds = 1; "
        "INSERT INTO daily_hour_cache VALUES ('2026-01-01', 1, 1, 5); "
        "UPDATE app_settings SET value = '2' WHERE key = 'cache_version'"));
  }
  Database db = open();
  EXPECT_EQ(column_texts(db, read_hours), std::vector<std::string>{"2026-03-10|10|2|900|"});
  EXPECT_EQ(set_of(db, "SELECT key, value FROM app_settings"), flags());
}

// A file whose device column exists without the platform column cannot take the platform
// migration: adding the device column again fails. The migration must leave no half-added
// columns, keep every row, and let the open and the later steps go on.
TEST_F(MigrationsTest, FailedMigrationLeavesTheFileWholeAndTheOpenGoesOn) {
  write_file(
      "CREATE TABLE activity_intervals (id INTEGER PRIMARY KEY AUTOINCREMENT, start_time INTEGER "
      "NOT NULL, end_time INTEGER NOT NULL, duration_seconds INTEGER NOT NULL, device_name TEXT, "
      "process_name TEXT NOT NULL, app_name TEXT NOT NULL, window_title TEXT NOT NULL, "
      "site_domain TEXT, category TEXT NOT NULL, is_idle INTEGER NOT NULL DEFAULT 0);"
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, category, is_idle) VALUES "
      "(1773136800000, 1773137400000, 600, 'p', 'A', 'System tray overflow window.', 'Other', 0),"
      "(1773137400000, 1773139000000, 1600, 'idle', 'Away / Idle', 'x', 'Idle', 1);"
      "CREATE TRIGGER keep BEFORE DELETE ON activity_intervals BEGIN "
      "SELECT RAISE(ABORT, 'rows are kept'); END;");
  // The open succeeds even though the platform migration cannot apply.
  Database db = open();
  const auto columns = set_of(db, "SELECT name FROM pragma_table_info('activity_intervals')");
  EXPECT_FALSE(columns.contains("os_platform|"));
  EXPECT_FALSE(columns.contains("window_state|"));
  // sync_status comes from a later step, so its presence shows the open carried on past the
  // failure.
  EXPECT_TRUE(columns.contains("sync_status|"));
  // The fixes that delete these rows fail; the rows stay and the flags are still set.
  EXPECT_EQ(column_texts(db, "SELECT COUNT(*) FROM activity_intervals"),
            std::vector<std::string>{"2|"});
  // The delete trigger blocks the row removals, yet every flag is still set to 1.
  EXPECT_EQ(set_of(db, "SELECT key, value FROM app_settings"), flags());
  // Without the platform column no device list is kept: the device filter counts the rows.
  EXPECT_FALSE(device_list_kept(*db.conn->lock()));
}

// The rate column is never looked for by itself: a summary cache that has it without the count
// column still gets the count column, and the past days are then cached.
TEST_F(MigrationsTest, CountColumnIsAddedEvenWhenTheRateColumnExists) {
  write_file(std::string(kBeforeUploadsLayout) +
             "ALTER TABLE daily_summary_cache ADD COLUMN context_switching_rate REAL NOT NULL "
             "DEFAULT 0.0;");
  // The layout already has context_switching_rate but lacks context_switches_count.
  Database db = open();
  const auto columns = set_of(db, "SELECT name FROM pragma_table_info('daily_summary_cache')");
  EXPECT_TRUE(columns.contains("context_switches_count|"));
  EXPECT_TRUE(columns.contains("context_switching_rate|"));
  // The past day's three 600-second rows give 1800 active seconds.
  ASSERT_TRUE(fill_missing_daily_caches(*db.conn, clock_));
  EXPECT_EQ(column_texts(db, "SELECT date_str, active_seconds FROM daily_summary_cache"),
            std::vector<std::string>{"2026-03-10|1800|"});
}

}  // namespace
}  // namespace quorlane::db
