// The notes of other programs' writes: which writes leave one, what a start makes of them, when
// it cannot trust them, and a start that finds another program's write lock held.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cache_warmup.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/intervals/device_list.hpp"
#include "db/intervals/row_span.hpp"
#include "db/intervals/written_days.hpp"
#include "db/sqlite/schema_stamp.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

using testing::insert_row;
using testing::span_row;
using testing::TestDatabase;

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kHourMs = 3'600'000;
// 2025-11-18 00:00 UTC, day number 20410.
constexpr std::int64_t kDay0 = 1763424000000;
constexpr std::int64_t kDayNumber0 = kDay0 / kDayMs;

std::string date_of(std::int64_t day) { return local_date_text(kDay0 + day * kDayMs); }

class WrittenDaysTest : public ::testing::Test {
 protected:
  // Four past days with a row each at 09:00 (ids 1 to 4, an hour long), every day cached.
  void SetUp() override {
    for (std::int64_t day = 0; day < 4; ++day) {
      (void)insert_row(*t_.db().conn->lock(),
                       span_row(kDay0 + day * kDayMs + 9 * kHourMs, 3600, "Editor", "Core Work"));
    }
    ASSERT_TRUE(fill_missing_daily_caches(*t_.db().conn, t_.clock()));
    ASSERT_EQ(cached_days(),
              (std::set<std::string>{date_of(0), date_of(1), date_of(2), date_of(3)}));
  }

  std::set<std::string> cached_days() {
    return t_.query_texts("SELECT date_str FROM daily_summary_cache");
  }
  std::set<std::string> notes() {
    return t_.query_texts("SELECT (first_day - " + std::to_string(kDayNumber0) +
                          ") || '-' || (last_day - " + std::to_string(kDayNumber0) +
                          ") || CASE replaced WHEN 1 THEN ' replaced' ELSE '' END "
                          "FROM written_days");
  }
  std::int64_t devices_counted() {
    return t_.query_int("SELECT COALESCE(SUM(interval_count), 0) FROM device_counts");
  }

  TestDatabase t_{kDay0 + 10 * kDayMs};
};

// Each way a row arrives, changes or leaves: noted when another program writes it (the day span
// relative to day 0, and whether a stored row was replaced); when this program writes it, only a
// replaced row is, whose device the list can only count again.
TEST_F(WrittenDaysTest, OnlyAnotherProgramsWritesLeaveNotes) {
  struct Case {
    const char* sql;
    std::set<std::string> noted;
    std::set<std::string> own;
  };
  const std::string insert =
      "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, category) VALUES (" +
      std::to_string(kDay0 + 5 * kDayMs) + ", " + std::to_string(kDay0 + 6 * kDayMs + 60'000) +
      ", 86460, 'p', 'Editor', 't', 'Core Work')";
  const std::string replace =
      "REPLACE INTO activity_intervals (id, start_time, end_time, duration_seconds, process_name, "
      "app_name, window_title, category) VALUES (2, " +
      std::to_string(kDay0 + 3 * kDayMs) + ", " + std::to_string(kDay0 + 3 * kDayMs + 1000) +
      ", 1, 'p', 'Editor', 't', 'Core Work')";
  const Case cases[] = {
      {insert.c_str(), {"5-6"}, {}},
      {"UPDATE activity_intervals SET end_time = end_time + 86400000 WHERE id = 1",
       {"0-0", "0-1"},
       {}},
      {"UPDATE activity_intervals SET window_title = 'x' WHERE id = 2", {"1-1"}, {}},
      {"UPDATE activity_intervals SET sync_status = 1 WHERE id = 2", {}, {}},
      {"DELETE FROM activity_intervals WHERE id = 3", {"2-2"}, {}},
      {replace.c_str(), {"1-1 replaced", "3-3"}, {"1-1 replaced"}},
      {"UPDATE OR REPLACE activity_intervals SET id = 1 WHERE id = 4",
       {"0-0 replaced", "3-3"},
       {"0-0 replaced"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    t_.exec("BEGIN");
    t_.exec(c.sql);
    EXPECT_EQ(notes(), c.own);
    t_.exec("ROLLBACK");
    t_.exec_elsewhere(std::string("BEGIN; PRAGMA trusted_schema = OFF; ") + c.sql + "; COMMIT");
    EXPECT_EQ(notes(), c.noted);
    t_.reopen();
    EXPECT_EQ(notes(), std::set<std::string>{});
    EXPECT_EQ(devices_counted(), t_.query_int("SELECT COUNT(*) FROM activity_intervals"));
    t_.exec("DELETE FROM activity_intervals");
    for (std::int64_t day = 0; day < 4; ++day) {
      t_.exec(
          "INSERT INTO activity_intervals (id, start_time, end_time, duration_seconds, "
          "process_name, app_name, window_title, category, device_name) VALUES (" +
          std::to_string(day + 1) + ", " + std::to_string(kDay0 + day * kDayMs + 9 * kHourMs) +
          ", " + std::to_string(kDay0 + day * kDayMs + 10 * kHourMs) +
          ", 3600, 'editor', 'Editor', 'untitled', 'Core Work', 'test-pc')");
    }
  }
}

// The triggers of the previous build, as a file it kept holds them: they asked a virtual table
// which program wrote.
constexpr const char* kPreviousTriggers[] = {
    "CREATE TRIGGER written_days_delete AFTER DELETE ON activity_intervals WHEN NOT EXISTS (SELECT "
    "1 FROM pragma_function_list WHERE name = 'quorlane_note_row_span') BEGIN INSERT INTO "
    "written_days (first_day, last_day, replaced) SELECT f, l, 0 FROM (SELECT ((OLD.start_time) / "
    "86400000) AS f, ((MAX(OLD.start_time, OLD.end_time - 1)) / 86400000) AS l) WHERE NOT EXISTS "
    "(SELECT 1 FROM written_days WHERE first_day = f AND last_day = l AND replaced = 0); END",
    "CREATE TRIGGER written_days_insert AFTER INSERT ON activity_intervals WHEN NOT EXISTS (SELECT "
    "1 FROM pragma_function_list WHERE name = 'quorlane_note_row_span') BEGIN INSERT INTO "
    "written_days (first_day, last_day, replaced) SELECT f, l, 0 FROM (SELECT ((NEW.start_time) / "
    "86400000) AS f, ((MAX(NEW.start_time, NEW.end_time - 1)) / 86400000) AS l) WHERE NOT EXISTS "
    "(SELECT 1 FROM written_days WHERE first_day = f AND last_day = l AND replaced = 0); END",
    "CREATE TRIGGER written_days_replace BEFORE INSERT ON activity_intervals WHEN EXISTS (SELECT 1 "
    "FROM activity_intervals WHERE id = NEW.id) BEGIN INSERT INTO written_days (first_day, "
    "last_day, replaced) SELECT f, l, 1 FROM (SELECT ((a.start_time) / 86400000) AS f, "
    "((MAX(a.start_time, a.end_time - 1)) / 86400000) AS l FROM activity_intervals AS a WHERE a.id "
    "= NEW.id) WHERE NOT EXISTS (SELECT 1 FROM written_days WHERE first_day = f AND last_day = l "
    "AND replaced = 1); DELETE FROM import_rows WHERE row_id = NEW.id; DELETE FROM import_grown "
    "WHERE row_id = NEW.id; DELETE FROM import_grown_base WHERE row_id = NEW.id; END",
    "CREATE TRIGGER written_days_update AFTER UPDATE OF start_time, end_time, duration_seconds, "
    "os_platform, device_name, process_name, app_name, window_title, site_domain, category, "
    "window_state, monitor_count, end_reason, is_idle ON activity_intervals WHEN NOT EXISTS "
    "(SELECT 1 FROM pragma_function_list WHERE name = 'quorlane_note_row_span') BEGIN INSERT INTO "
    "written_days (first_day, last_day, replaced) SELECT f, l, 0 FROM (SELECT ((OLD.start_time) / "
    "86400000) AS f, ((MAX(OLD.start_time, OLD.end_time - 1)) / 86400000) AS l) WHERE NOT EXISTS "
    "(SELECT 1 FROM written_days WHERE first_day = f AND last_day = l AND replaced = 0); INSERT "
    "INTO written_days (first_day, last_day, replaced) SELECT f, l, 0 FROM (SELECT "
    "((NEW.start_time) / 86400000) AS f, ((MAX(NEW.start_time, NEW.end_time - 1)) / 86400000) AS "
    "l) WHERE NOT EXISTS (SELECT 1 FROM written_days WHERE first_day = f AND last_day = l AND "
    "replaced = 0); END",
};

// A file the previous build kept, with a note another program left: the start takes up the note
// (that day alone is built again) and replaces the triggers; nothing else is rebuilt.
TEST_F(WrittenDaysTest, APreviousBuildsFileIsTakenUpWithItsNotes) {
  std::string previous =
      "DROP TRIGGER written_days_insert; DROP TRIGGER written_days_replace; DROP TRIGGER "
      "written_days_update; DROP TRIGGER written_days_delete; DROP TRIGGER written_days_move; ";
  for (const char* trigger : kPreviousTriggers) previous += std::string(trigger) + "; ";
  t_.exec_elsewhere(previous + "PRAGMA user_version = 0");
  t_.exec_elsewhere("UPDATE activity_intervals SET end_time = end_time + 60000 WHERE id = 2");
  ASSERT_EQ(notes(), std::set<std::string>{"1-1"});
  t_.reopen();
  EXPECT_EQ(cached_days(), (std::set<std::string>{date_of(0), date_of(2), date_of(3)}));
  EXPECT_EQ(notes(), std::set<std::string>{});
  EXPECT_TRUE(read_schema_mark(*t_.db().conn->lock()).held);
  t_.exec_elsewhere(
      "PRAGMA trusted_schema = OFF; UPDATE activity_intervals SET end_time = end_time + 60000 "
      "WHERE id = 3");
  EXPECT_EQ(notes(), std::set<std::string>{"2-2"});
}

// Before, a start trusted the notes whatever had happened to the schema. Now a schema another
// program changed has every cached day, the row-span mark and the device list built again once;
// the start after trusts the notes again.
TEST_F(WrittenDaysTest, ASchemaChangedElsewhereHasEverythingBuiltAgainOnce) {
  const char* changes[] = {
      "VACUUM",
      "CREATE INDEX mine ON activity_intervals(window_title)",
      "PRAGMA user_version = 0",
      "DROP TRIGGER written_days_update",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    ASSERT_TRUE(fill_missing_daily_caches(*t_.db().conn, t_.clock()));
    mark_row_spans(*t_.db().conn->lock());
    ASSERT_EQ(t_.query_int("SELECT COUNT(*) FROM row_span_mark"), 1);
    t_.exec("UPDATE device_counts SET interval_count = 99");
    t_.exec_elsewhere(change);
    t_.reopen();
    EXPECT_EQ(cached_days(), std::set<std::string>{});
    EXPECT_EQ(t_.query_int("SELECT COUNT(*) FROM row_span_mark"), 0);
    EXPECT_EQ(devices_counted(), 4);
    EXPECT_EQ(t_.query_int("SELECT COUNT(*) FROM sqlite_schema WHERE name LIKE 'written_days_%' "
                           "AND type = 'trigger'"),
              5);
    ASSERT_TRUE(fill_missing_daily_caches(*t_.db().conn, t_.clock()));
    t_.reopen();
    EXPECT_EQ(cached_days().size(), 4U);
  }
}

// The program's own schema changes (an import or a clear sets triggers aside within its
// transaction) keep the mark; one after another program's change does not make up for it.
TEST_F(WrittenDaysTest, OwnSchemaChangesKeepTheMarkOnlyWhileItHolds) {
  ASSERT_TRUE(count_devices_again(*t_.db().conn->lock()));
  EXPECT_TRUE(read_schema_mark(*t_.db().conn->lock()).held);
  t_.reopen();
  EXPECT_EQ(cached_days().size(), 4U);
  t_.exec_elsewhere("CREATE INDEX mine ON activity_intervals(window_title)");
  ASSERT_TRUE(count_devices_again(*t_.db().conn->lock()));
  EXPECT_FALSE(read_schema_mark(*t_.db().conn->lock()).held);
}

// Another program holds the write lock while the program starts: the noted day is missing from
// what the program reads of the caches (so it is counted from its rows) while the others stay;
// the program's own writes meanwhile are noted too; once the lock is free the catch-up clears
// the noted days in the file and the program reads the file's caches again.
TEST_F(WrittenDaysTest, AStartBehindAHeldLockReadsNotedDaysFromRowsUntilCaughtUp) {
  t_.exec_elsewhere("UPDATE activity_intervals SET end_time = end_time + 60000 WHERE id = 2");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(t_.path().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  t_.reopen();
  EXPECT_TRUE(behind_written_days(*t_.db().conn->lock()));
  EXPECT_EQ(cached_days(), (std::set<std::string>{date_of(0), date_of(2), date_of(3)}));
  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  (void)insert_row(*t_.db().conn->lock(),
                   span_row(kDay0 + 2 * kDayMs + 20 * kHourMs, 60, "Editor", "Core Work"));
  EXPECT_EQ(notes(), (std::set<std::string>{"1-1", "2-2"}));
  ASSERT_TRUE(fill_missing_daily_caches(*t_.db().conn, t_.clock()));
  catch_up_when_lock_free(*t_.db().conn, std::chrono::milliseconds(1));
  EXPECT_FALSE(behind_written_days(*t_.db().conn->lock()));
  EXPECT_EQ(cached_days(), (std::set<std::string>{date_of(0), date_of(3)}));
  EXPECT_EQ(notes(), std::set<std::string>{});
  (void)insert_row(*t_.db().conn->lock(),
                   span_row(kDay0 + 3 * kDayMs + 20 * kHourMs, 60, "Editor", "Core Work"));
  EXPECT_EQ(notes(), std::set<std::string>{});
}

}  // namespace
}  // namespace quorlane::db
