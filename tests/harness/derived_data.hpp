#pragma once
// What the harness tests of the tables kept beside the rows share: another program's writes to
// the file (through the library on a hardened connection, the sqlite3 shell or Python's sqlite3
// module), the stored rows and their recount by the program's own counting rules, the report
// requests, and the comparison with a harness over a copy of the file whose derived tables are
// gone, which builds every figure afresh from the rows.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/aggregation/aggregation_rules.hpp"
#include "harness_process.hpp"
#include "support/test_support.hpp"
#include "support/tied_spawn.hpp"

namespace quorlane::harness {

using nlohmann::json;

inline constexpr std::int64_t kSecond = 1000;
inline constexpr std::int64_t kHour = 3'600'000;
inline constexpr std::int64_t kDay = 86'400'000;
// 2025-11-18 00:00:00 UTC.
inline constexpr std::int64_t kNovember18 = 1763424000000;

inline std::filesystem::path db_file(const std::filesystem::path& data_dir) {
  return data_dir / "Quorlane" / "quorlane.db";
}

// How another program writes the file: each refuses what a trigger may not do on a connection
// that does not trust the schema (trusted_schema off).
enum class Writer { kHardenedLibrary, kShell, kPython };

inline const char* writer_name(Writer writer) {
  switch (writer) {
    case Writer::kHardenedLibrary:
      return "library, trusted_schema off, defensive";
    case Writer::kShell:
      return "sqlite3 shell, trusted_schema off";
    case Writer::kPython:
      return "python3 sqlite3, trusted_schema off";
  }
  return "";
}

// Runs `sql` on a connection of `writer` to the file, as a user's tool would; the test fails when
// it errs.
inline void write_elsewhere(const std::filesystem::path& data_dir, const std::string& sql,
                            Writer writer = Writer::kHardenedLibrary) {
  SCOPED_TRACE(writer_name(writer));
  const std::string file = db_file(data_dir).string();
  if (writer == Writer::kHardenedLibrary) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error != nullptr ? error : "") << "\n"
        << sql;
    sqlite3_free(error);
    sqlite3_close(db);
    return;
  }
  const std::filesystem::path script = data_dir / "foreign.sql";
  std::ofstream(script) << sql;
  const std::vector<std::string> argv =
      writer == Writer::kShell
          ? std::vector<std::string>{"sqlite3", "-bail", "-cmd", "PRAGMA trusted_schema=OFF", file}
          : std::vector<std::string>{
                "/usr/bin/python3", "-c",
                "import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); "
                "c.execute('PRAGMA trusted_schema=OFF'); c.executescript(sys.stdin.read()); "
                "c.commit()",
                file};
  const int in = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  const pid_t pid = testing::spawn_tied(argv, {in, STDOUT_FILENO, STDERR_FILENO});
  ::close(in);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sql;
  std::filesystem::remove(script);
}

struct Row {
  std::int64_t id, start, end, seconds;
  bool idle;
  std::string device, process, platform;
};

inline std::vector<Row> stored_rows(const std::filesystem::path& data_dir) {
  sqlite3* db = nullptr;
  std::vector<Row> rows;
  if (sqlite3_open_v2(db_file(data_dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, start_time, end_time, duration_seconds, is_idle, device_name, "
                       "process_name, os_platform FROM activity_intervals ORDER BY id",
                       -1, &stmt, nullptr);
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      rows.push_back({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1),
                      sqlite3_column_int64(stmt, 2), sqlite3_column_int64(stmt, 3),
                      sqlite3_column_int(stmt, 4) != 0,
                      reinterpret_cast<const char*>(sqlite3_column_text(stmt, 5)),
                      reinterpret_cast<const char*>(sqlite3_column_text(stmt, 6)),
                      reinterpret_cast<const char*>(sqlite3_column_text(stmt, 7))});
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return rows;
}

// The integer the query answers on a read-only connection to the file; -1 when none.
inline std::int64_t query_file(const std::filesystem::path& data_dir, const std::string& sql) {
  sqlite3* db = nullptr;
  std::int64_t value = -1;
  if (sqlite3_open_v2(db_file(data_dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return value;
}

// The active seconds of [lo, hi] as the rows give them by the program's counting rules.
inline std::int64_t recount_active(const std::filesystem::path& data_dir, std::int64_t lo,
                                   std::int64_t hi) {
  std::int64_t seconds = 0;
  for (const Row& row : stored_rows(data_dir)) {
    if (row.idle) continue;
    const std::int64_t end = db::corrected_end(row.start, row.end, row.seconds);
    if (auto counted = db::counted_seconds(row.start, end, row.seconds, lo, hi)) {
      seconds += counted->seconds;
    }
  }
  return seconds;
}

// The rows per device and platform, as the device list should count them.
inline std::map<std::string, std::int64_t> recount_devices(const std::filesystem::path& data_dir) {
  std::map<std::string, std::int64_t> counts;
  for (const Row& row : stored_rows(data_dir)) ++counts[row.device + "/" + row.platform];
  return counts;
}

inline json interval(std::int64_t start, std::int64_t seconds, const std::string& device = "pc",
                     const std::string& process = "code") {
  return json{{"id", 0},
              {"start_time", start},
              {"end_time", start + seconds * kSecond},
              {"duration_seconds", seconds},
              {"os_platform", "linux"},
              {"device_name", device},
              {"process_name", process},
              {"app_name", process == "code" ? "Editor" : "Browser"},
              {"window_title", "main.cpp"},
              {"site_domain", nullptr},
              {"category", process == "code" ? "Core Work" : "Research & Reading"},
              {"window_state", "normal"},
              {"monitor_count", 1},
              {"end_reason", "app_switch"},
              {"is_idle", false}};
}

// `count` intervals of 60 s, one a minute from `first`.
inline std::string import_args(std::int64_t first, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back(interval(first + std::int64_t{i} * 60 * kSecond, 60));
  }
  return json{{"jsonContent", list.dump()}}.dump();
}

inline std::string day_args(std::int64_t day) {
  return json{{"startMs", day}, {"endMs", day + kDay - 1}, {"deviceName", "all"}}.dump();
}

inline std::string period_args(const std::vector<std::int64_t>& days) {
  json list = json::array();
  for (const std::int64_t day : days) {
    list.push_back(json{{"date_str", db::local_date_text(day)},
                        {"day_label", "d"},
                        {"start_ms", day},
                        {"end_ms", day + kDay - 1}});
  }
  return json{{"startMs", days.front()}, {"endMs", days.back() + kDay - 1}, {"days", list}}.dump();
}

inline json ok_of(const std::string& answer) {
  const json frame = json::parse(answer, nullptr, false);
  EXPECT_TRUE(frame.is_object() && frame.contains("ok")) << answer;
  return frame.is_object() ? frame.value("ok", json()) : json();
}

inline std::int64_t dashboard_active(HarnessProcess& harness, std::int64_t day) {
  return ok_of(harness.answer("get_dashboard_summary", day_args(day)))
      .value("total_active_seconds", std::int64_t{-1});
}

inline std::int64_t report_active(HarnessProcess& harness, std::int64_t day) {
  const json report = ok_of(harness.answer("get_periodic_report", period_args({day})));
  const json stats = report.value("daily_stats", json::array());
  return stats.empty() ? -1 : stats.at(0).value("active_seconds", std::int64_t{-1});
}

inline std::map<std::string, std::int64_t> listed_devices(HarnessProcess& harness) {
  std::map<std::string, std::int64_t> listed;
  for (const json& device : ok_of(harness.answer("get_available_devices"))) {
    listed[device.value("device_name", "") + "/" + device.value("os_platform", "")] =
        device.value("interval_count", std::int64_t{-1});
  }
  return listed;
}

// The days' report and dashboard answer as the rows count, and the device list as well.
inline void expect_as_rows(HarnessProcess& harness, const std::filesystem::path& data_dir,
                           const std::vector<std::int64_t>& days) {
  for (const std::int64_t day : days) {
    SCOPED_TRACE(db::local_date_text(day));
    const std::int64_t recount = recount_active(data_dir, day, day + kDay - 1);
    EXPECT_EQ(report_active(harness, day), recount);
    EXPECT_EQ(dashboard_active(harness, day), recount);
  }
  EXPECT_EQ(listed_devices(harness), recount_devices(data_dir));
}

// The figures of the answers that do not hang on the order of equal entries.
struct Figures {
  json days = json::array();  // each day's stat without its top application
  json overview = json::object();
  std::map<std::string, std::int64_t> devices;
  bool operator==(const Figures&) const = default;
};

inline void PrintTo(const Figures& figures, std::ostream* out) {
  *out << figures.days.dump() << " " << figures.overview.dump();
}

inline Figures figures_of(HarnessProcess& harness, const std::vector<std::int64_t>& days) {
  Figures figures;
  for (json day : ok_of(harness.answer("get_periodic_report", period_args(days)))
                      .value("daily_stats", json::array())) {
    day.erase("top_app");
    figures.days.push_back(day);
  }
  const json overview = ok_of(harness.answer("get_lifetime_overview"));
  for (const char* key : {"total_active_seconds", "total_idle_seconds", "total_days_tracked",
                          "all_time_longest_streak_seconds", "peak_day_active_seconds"}) {
    figures.overview[key] = overview.value(key, json());
  }
  figures.devices = listed_devices(harness);
  return figures;
}

// The report of `days`, the lifetime overview and the device list answer as a harness over a copy
// of the file answers once the copy's cached days, row-span mark, device list and notes are gone.
inline void expect_as_fresh_rebuild(HarnessProcess& harness, const std::filesystem::path& data_dir,
                                    const std::vector<std::int64_t>& days, std::int64_t now) {
  testing::TempDir fresh;
  std::filesystem::create_directories(db_file(fresh.path()).parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db_file(data_dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  const std::string copy = "VACUUM INTO '" + db_file(fresh.path()).string() + "'";
  EXPECT_EQ(sqlite3_exec(db, copy.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  write_elsewhere(fresh.path(),
                  "DELETE FROM daily_summary_cache; DELETE FROM daily_app_cache; "
                  "DELETE FROM daily_web_cache; DELETE FROM daily_hour_cache; "
                  "DELETE FROM row_span_mark; DELETE FROM written_days; "
                  "DROP TABLE device_counts;");
  const Figures kept = figures_of(harness, days);
  HarnessProcess rebuilt(fresh.path(), {"--stdio"}, now);
  EXPECT_EQ(kept, figures_of(rebuilt, days));
  EXPECT_EQ(rebuilt.answer("harness_exit"), R"({"ok":null})");
  EXPECT_EQ(rebuilt.wait_exit(), 0);
}

}  // namespace quorlane::harness
