#pragma once
// Writing activity rows straight into a test database, with only the fields a test cares about
// spelled out; the rest take plain defaults.
#include <cstdint>
#include <optional>
#include <string>

#include "db/intervals/activity_interval.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::testing {

struct TestRow {
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t duration_seconds = 0;
  std::string app_name = "Editor";
  std::string category = "Core Work";
  std::optional<std::string> site_domain;
  bool is_idle = false;
  std::string device_name = "test-pc";
  std::string os_platform = "windows";
  std::string process_name = "editor";
  std::string window_title = "untitled";
};

// A row of `seconds` seconds starting at `start_ms`, its span equal to its seconds.
[[nodiscard]] TestRow span_row(std::int64_t start_ms, std::int64_t seconds, std::string app_name,
                               std::string category);

// An interval of `app` as the tracker hands it to the writer (process "<app>-bin", title "title",
// category "Core Work", a normal window ended by an application switch, on "linux" device "pc"),
// from `start_ms` to `end_ms` with `seconds` counted.
[[nodiscard]] db::ActivityInterval record(std::string app, std::int64_t start_ms,
                                          std::int64_t end_ms, std::int64_t seconds);

// Inserts the row through bound parameters; returns its id. The test fails when the insert does.
std::int64_t insert_row(db::Connection& conn, const TestRow& row);

}  // namespace quorlane::testing
