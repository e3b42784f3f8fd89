// End-to-end tests of what another program may do to the file between two runs, or while the
// program starts: each start answers every report, the lifetime overview and the device list as
// a recount of the rows does, and as a harness over a copy of the file whose derived tables are
// gone builds them afresh.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "derived_data.hpp"
#include "support/ready_wait.hpp"

namespace quorlane::harness {
namespace {

constexpr std::int64_t kNow = kNovember18 + 10 * kDay;

// The days around November 18 that hold rows.
std::vector<std::int64_t> test_days() {
  std::vector<std::int64_t> days;
  for (std::int64_t day = kNovember18 - 3 * kDay; day <= kNovember18 + 2 * kDay; day += kDay) {
    days.push_back(day);
  }
  return days;
}

// A first run: an editor and a browser interval on each test day, of two devices, every past day
// cached; then it exits. Answers the stored rows.
std::vector<Row> first_run(const std::filesystem::path& dir) {
  HarnessProcess harness(dir, {"--stdio"}, kNow);
  json file = json::array();
  int n = 0;
  for (const std::int64_t day : test_days()) {
    file.push_back(interval(day + 9 * kHour, 600, n++ % 2 == 0 ? "dev-B" : "pc"));
    file.push_back(interval(day + 11 * kHour, 900, "pc", "browser"));
  }
  EXPECT_EQ(ok_of(harness.answer("import_backup_data", json{{"jsonContent", file.dump()}}.dump()))
                .value("imported_count", 0),
            static_cast<int>(file.size()));
  EXPECT_TRUE(ok_of(harness.answer("get_lifetime_overview")).is_object());
  EXPECT_EQ(harness.answer("harness_exit"), R"({"ok":null})");
  EXPECT_EQ(harness.wait_exit(), 0);
  EXPECT_EQ(query_file(dir, "SELECT COUNT(*) FROM daily_summary_cache"),
            static_cast<std::int64_t>(test_days().size()));
  return stored_rows(dir);
}

// The next start answers as the rows and as a fresh rebuild, and leaves no note behind.
void expect_next_start_as_rows(const std::filesystem::path& dir) {
  HarnessProcess harness(dir, {"--stdio"}, kNow);
  expect_as_rows(harness, dir, test_days());
  expect_as_fresh_rebuild(harness, dir, test_days(), kNow);
  EXPECT_EQ(harness.answer("harness_exit"), R"({"ok":null})");
  EXPECT_EQ(harness.wait_exit(), 0);
  EXPECT_EQ(query_file(dir, "SELECT COUNT(*) FROM written_days"), 0);
}

std::string id(const Row& row) { return std::to_string(row.id); }

std::string lengthen(const Row& row, std::int64_t seconds) {
  return "UPDATE activity_intervals SET end_time = end_time + " + std::to_string(seconds * 1000) +
         ", duration_seconds = duration_seconds + " + std::to_string(seconds) +
         " WHERE id = " + id(row) + ";";
}

std::string insert_row(std::int64_t start, std::int64_t seconds, const std::string& device) {
  return "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, device_name, "
         "process_name, app_name, window_title, category) VALUES (" +
         std::to_string(start) + ", " + std::to_string(start + seconds * 1000) + ", " +
         std::to_string(seconds) + ", '" + device + "', 'code', 'Editor', 't', 'Core Work');";
}

// Before, a connection that does not trust the schema refused every write: the triggers asked
// a virtual table which program wrote. Now each writer's insert, update and delete goes through,
// is noted, and the next start counts it.
TEST(ForeignWritesTest, EveryHardenedWriterWritesAndIsCounted) {
  testing::TempDir dir;
  const std::vector<Row> rows = first_run(dir.path());
  const Writer writers[] = {Writer::kHardenedLibrary, Writer::kShell, Writer::kPython};
  std::size_t round = 0;
  for (const Writer writer : writers) {
    SCOPED_TRACE(writer_name(writer));
    const std::int64_t day = kNovember18 - static_cast<std::int64_t>(round) * kDay;
    write_elsewhere(dir.path(),
                    insert_row(day + 15 * kHour, 1800, "dev-C") + lengthen(rows[round * 2], 1200) +
                        "DELETE FROM activity_intervals WHERE id = " + id(rows[round * 2 + 1]) +
                        ";",
                    writer);
    EXPECT_GT(query_file(dir.path(), "SELECT COUNT(*) FROM written_days"), 0);
    expect_next_start_as_rows(dir.path());
    ++round;
  }
}

// Before, UPDATE OR REPLACE that gave a row the id of another deleted the other row without a
// note: the report kept 1500 s where the rows hold 900 s, and the device list 3 intervals of a
// device that has 2.
TEST(ForeignWritesTest, AnUpdateOntoAStoredIdIsCounted) {
  testing::TempDir dir;
  const std::vector<Row> rows = first_run(dir.path());
  write_elsewhere(dir.path(), "UPDATE OR REPLACE activity_intervals SET id = " + id(rows[6]) +
                                  " WHERE id = " + id(rows[7]) + ";");
  EXPECT_EQ(recount_active(dir.path(), kNovember18, kNovember18 + kDay - 1), 900);
  expect_next_start_as_rows(dir.path());
}

// The definition of the table and its indexes and triggers as the file holds them.
struct TableDefinition {
  std::string table;
  std::string rest;  // indexes and triggers, each statement ended
};

TableDefinition definition_of(const std::filesystem::path& dir) {
  TableDefinition definition;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db_file(dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT type, sql FROM sqlite_schema WHERE tbl_name = 'activity_intervals' "
                     "AND sql IS NOT NULL ORDER BY type = 'trigger', rowid",
                     -1, &stmt, nullptr);
  while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
    const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    if (type == "table") {
      definition.table = sql;
    } else {
      definition.rest += sql + ";\n";
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return definition;
}

// Before, a table another program built anew under the same name (as schema editors do to change
// a column), with its triggers made again from their stored text afterwards, left the notes
// looking whole: the next start rebuilt no day and kept 2399 s where the rows give 4199 s.
TEST(ForeignWritesTest, ATableBuiltAnewIsCountedFromItsRows) {
  struct Case {
    const char* name;
    // Replaces the table, changing rows on the way, given its definition under another name.
    std::string (*replace)(const TableDefinition&, const std::vector<Row>&);
  };
  const Case cases[] = {
      {"new table, copy, drop, rename",
       [](const TableDefinition& d, const std::vector<Row>& rows) {
         std::string sql = d.table;
         sql.replace(sql.find("activity_intervals"), 18, "intervals_new");
         return sql + ";\nINSERT INTO intervals_new SELECT * FROM activity_intervals;\n" +
                "UPDATE intervals_new SET end_time = end_time + 1800000, duration_seconds = "
                "duration_seconds + 1800 WHERE id = " +
                id(rows[6]) +
                ";\nDROP TABLE activity_intervals;\n"
                "ALTER TABLE intervals_new RENAME TO activity_intervals;\n" +
                d.rest;
       }},
      {"copy aside, drop, create, copy back",
       [](const TableDefinition& d, const std::vector<Row>& rows) {
         return "CREATE TEMP TABLE aside AS SELECT * FROM activity_intervals;\n"
                "DROP TABLE activity_intervals;\n" +
                d.table + ";\nINSERT INTO activity_intervals SELECT * FROM aside;\n" +
                lengthen(rows[6], 1800) + "\n" + d.rest;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const std::vector<Row> rows = first_run(dir.path());
    const TableDefinition definition = definition_of(dir.path());
    write_elsewhere(dir.path(), "BEGIN;\n" + c.replace(definition, rows) + "COMMIT;");
    EXPECT_EQ(definition_of(dir.path()).rest, definition.rest);
    EXPECT_EQ(query_file(dir.path(), "SELECT COUNT(*) FROM written_days"), 0);
    expect_next_start_as_rows(dir.path());
  }
}

// Before, the next start stored dropped triggers again and rebuilt no day: a row changed while
// they were missing stayed uncounted for good.
TEST(ForeignWritesTest, WritesWhileTheTriggersWereDroppedAreCounted) {
  testing::TempDir dir;
  const std::vector<Row> rows = first_run(dir.path());
  write_elsewhere(dir.path(),
                  "DROP TRIGGER written_days_update; DROP TRIGGER written_days_delete; " +
                      lengthen(rows[2], 3000) +
                      "DELETE FROM activity_intervals WHERE id = " + id(rows[9]) + ";");
  expect_next_start_as_rows(dir.path());
  EXPECT_EQ(query_file(dir.path(),
                       "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'trigger' "
                       "AND name LIKE 'written_days_%'"),
            5);
}

// Another program holds the write lock while the program starts and writes meanwhile. Before,
// the start waited out the busy timeout at each write (54 s) and served the noted days from their
// old cached rows for the whole run, also after the lock was gone, and a note committed between
// the start's read of the notes and their deletion was lost. Now the start answers at once, the
// noted days from their rows, and once the lock is free the catch-up takes in every note,
// the one committed meanwhile included.
TEST(ForeignWritesTest, ALockHeldAtTheStartIsCaughtUpOnceFree) {
  testing::TempDir dir;
  const std::vector<Row> rows = first_run(dir.path());
  write_elsewhere(dir.path(), lengthen(rows[6], 1800));
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db_file(dir.path()).c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    HarnessProcess harness(dir.path(), {"--stdio"}, kNow);
    expect_as_rows(harness, dir.path(), test_days());
    // Written within the held transaction, committed after the start read the notes.
    ASSERT_EQ(sqlite3_exec(holder, lengthen(rows[3], 2400).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto give_up =
        std::chrono::steady_clock::now() + testing::ready_wait(std::chrono::seconds(30));
    while (query_file(dir.path(), "SELECT COUNT(*) FROM written_days") != 0 &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(query_file(dir.path(), "SELECT COUNT(*) FROM written_days"), 0);
    expect_as_rows(harness, dir.path(), test_days());
    expect_as_fresh_rebuild(harness, dir.path(), test_days(), kNow);
    EXPECT_EQ(harness.answer("harness_exit"), R"({"ok":null})");
    EXPECT_EQ(harness.wait_exit(), 0);
  }
  sqlite3_close(holder);
}

// Runs of the program (tracker samples and checkpoints, imports, now and then a clear) and, between
// them, random writes of other programs on connections that do not trust the schema: rows
// inserted, lengthened, moved, deleted, replaced by id through INSERT and UPDATE, triggers
// dropped, the table built anew, the file vacuumed. After each, the next start answers as the
// rows and as a fresh rebuild.
TEST(ForeignWritesTest, RandomRunsAndForeignWritesStayARecount) {
  testing::TempDir dir;
  std::mt19937 random(62);
  const std::vector<std::int64_t> days = test_days();
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      HarnessProcess harness(dir.path(), {"--stdio"}, kNow);
      expect_as_rows(harness, dir.path(), days);
      if (round > 0) expect_as_fresh_rebuild(harness, dir.path(), days, kNow);
      if (round == 3) {
        EXPECT_EQ(harness.answer("clear_all_data"), R"({"ok":null})");
      }
      json file = json::array();
      for (int i = 0; i < 6; ++i) {
        const std::int64_t start =
            days[pick(days.size())] + static_cast<std::int64_t>(pick(20)) * kHour;
        file.push_back(interval(start, 60 + static_cast<std::int64_t>(pick(3000)),
                                pick(2) == 0 ? "pc" : "dev-B", pick(2) == 0 ? "code" : "browser"));
      }
      EXPECT_TRUE(
          ok_of(harness.answer("import_backup_data", json{{"jsonContent", file.dump()}}.dump()))
              .is_object());
      // The tracker's own writes, on a day of the history: a sample, checkpoints, the close.
      const std::int64_t at = days[pick(days.size())] + 22 * kHour;
      EXPECT_EQ(harness.answer("harness_set_now", json{{"nowMs", at}}.dump()), R"({"ok":null})");
      const json sample = {{"type", "Sample"},        {"process_name", "code"},
                           {"window_title", "x.cpp"}, {"window_state", "normal"},
                           {"timestamp_ms", at},      {"monitor_count", 1}};
      EXPECT_EQ(harness.answer("harness_event", sample.dump()), R"({"ok":null})");
      for (int minute = 1; minute <= 3; ++minute) {
        EXPECT_EQ(harness.answer("harness_set_now",
                                 json{{"nowMs", at + std::int64_t{minute} * 3 * kHour}}.dump()),
                  R"({"ok":null})");
        EXPECT_EQ(harness.answer("harness_checkpoint"), R"({"ok":null})");
      }
      EXPECT_EQ(harness.answer("harness_set_now", json{{"nowMs", kNow}}.dump()), R"({"ok":null})");
      EXPECT_TRUE(ok_of(harness.answer("get_lifetime_overview")).is_object());
      EXPECT_EQ(harness.answer("harness_exit"), R"({"ok":null})");
      EXPECT_EQ(harness.wait_exit(), 0);
    }
    EXPECT_EQ(query_file(dir.path(), "SELECT COUNT(*) FROM written_days"), 0);
    const std::vector<Row> rows = stored_rows(dir.path());
    if (rows.size() < 2) continue;
    const auto any = [&] { return rows[pick(rows.size())]; };
    std::string sql;
    for (int step = 0; step < 4; ++step) {
      switch (pick(9)) {
        case 0:
          sql += insert_row(days[pick(days.size())] + static_cast<std::int64_t>(pick(23)) * kHour,
                            1 + static_cast<std::int64_t>(pick(7200)), "dev-C");
          break;
        case 1:
          sql += lengthen(any(), 1 + static_cast<std::int64_t>(pick(90'000)));
          break;
        case 2:
          sql +=
              "UPDATE activity_intervals SET start_time = start_time - 86400000, end_time = "
              "end_time - 86400000 WHERE id = " +
              id(any()) + ";";
          break;
        case 3:
          sql += "DELETE FROM activity_intervals WHERE id = " + id(any()) + ";";
          break;
        case 4:
          sql +=
              "REPLACE INTO activity_intervals (id, start_time, end_time, duration_seconds, "
              "device_name, process_name, app_name, window_title, category) SELECT " +
              id(any()) +
              ", start_time + 3600000, end_time + 3600000, duration_seconds, 'dev-D', "
              "process_name, app_name, window_title, category FROM activity_intervals WHERE id = " +
              id(any()) + ";";
          break;
        case 5:
          sql += "UPDATE OR REPLACE activity_intervals SET id = " + id(any()) +
                 " WHERE id = " + id(any()) + ";";
          break;
        case 6:
          sql +=
              "UPDATE activity_intervals SET device_name = 'dev-E' WHERE id = " + id(any()) + ";";
          break;
        case 7:
          sql += "DROP TRIGGER IF EXISTS written_days_insert; " +
                 insert_row(days[pick(days.size())] + 20 * kHour, 600, "pc");
          break;
        default:
          sql += "VACUUM;";
          break;
      }
    }
    const Writer writers[] = {Writer::kHardenedLibrary, Writer::kShell, Writer::kPython};
    SCOPED_TRACE(sql);
    write_elsewhere(dir.path(), sql, writers[pick(3)]);
  }
  expect_next_start_as_rows(dir.path());
}

}  // namespace
}  // namespace quorlane::harness
