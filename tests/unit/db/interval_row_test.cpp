/*
 * Tests how a stored interval row is mapped into an ActivityInterval and how a list of intervals
 * is written as JSON. Row mapping is checked through a table with no constraints, so each case can
 * store NULLs, reals, text or out-of-range integers in any column. Each case then compares the
 * mapped record, or its exact error, with what is expected. The JSON test appends to a prefixed
 * string and compares the whole output, including escapes and nulls.
 */
#include "db/intervals/interval_row.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/intervals/interval_json.hpp"
#include "support/test_database.hpp"
#include "tracker/device_name.hpp"

namespace quorlane::db {
namespace {

// Rows without the table's constraints, so that NULLs and odd types can be stored.
constexpr std::string_view kLooseTable =
    "CREATE TABLE loose (id, start_time, end_time, duration_seconds, os_platform, device_name, "
    "process_name, app_name, window_title, site_domain, category, window_state, monitor_count, "
    "end_reason, is_idle)";

// Each call replaces the loose table's only row, so exactly one row is mapped. The table must
// already exist, created from kLooseTable. The query reads the columns named by kIntervalColumns
// and steps once before mapping.
Result<ActivityInterval> map_values(testing::TestDatabase& t, const std::string& values) {
  t.exec("DELETE FROM loose; INSERT INTO loose VALUES (" + values + ")");
  auto conn = t.db().conn->lock();
  auto statement = conn->prepare("SELECT " + std::string(kIntervalColumns) + " FROM loose");
  EXPECT_TRUE(statement.has_value());
  EXPECT_EQ(statement->step(), Result<bool>(true));
  return map_interval_row(*statement);
}

// Fields are in the loose table's column order: id 7, start 1000, end 2000, one second, two
// monitors and is_idle false. The cases below each change a field or two of this record.
ActivityInterval full_record() {
  return {7,          1000, 2000,        1,           "linux", "pc",           "code", "Code",
          "main.cpp", "ex", "Core Work", "maximized", 2,       "idle_timeout", false};
}

TEST(IntervalRowTest, MapsRowsAndAppliesDefaultsForNullColumns) {
  testing::TestDatabase t;
  t.exec(kLooseTable);
  // These are what NULLs in the nullable columns map to: os_platform "windows", this machine's
  // device name, no site domain, window_state "normal", one monitor and end reason "app_switch".
  ActivityInterval defaults = full_record();
  defaults.os_platform = "windows";
  defaults.device_name = tracker::device_name();
  defaults.site_domain.reset();
  defaults.window_state = "normal";
  defaults.monitor_count = 1;
  defaults.end_reason = "app_switch";

  struct Case {
    const char* label;
    std::string values;
    Result<ActivityInterval> expected;
  };
  auto with_idle = [](bool idle) {
    ActivityInterval r = full_record();
    r.is_idle = idle;
    return r;
  };
  auto with_monitors = [](std::uint32_t n) {
    ActivityInterval r = full_record();
    r.monitor_count = n;
    return r;
  };
  // These are the values of the first twelve columns; each case appends monitor_count, end_reason
  // and is_idle.
  const std::string head =
      "7, 1000, 2000, 1, 'linux', 'pc', 'code', 'Code', 'main.cpp', 'ex', 'Core Work', "
      "'maximized', ";
  // is_idle 1 maps to true and 2 to false. monitor_count accepts 0 through 4294967295, the range
  // of a uint32, while -1 and 4294967296 fail with the column's index and name. A wrong type fails
  // as well. With bad values in both columns 1 and 7, only the error at index 1 is reported.
  const Case cases[] = {
      {"all columns", head + "2, 'idle_timeout', 0", full_record()},
      {"null defaults",
       "7, 1000, 2000, 1, NULL, NULL, 'code', 'Code', 'main.cpp', NULL, 'Core Work', NULL, NULL, "
       "NULL, 0",
       defaults},
      {"idle 1 is true", head + "2, 'idle_timeout', 1", with_idle(true)},
      {"idle 2 is false", head + "2, 'idle_timeout', 2", with_idle(false)},
      {"zero monitors", head + "0, 'idle_timeout', 0", with_monitors(0)},
      {"largest monitor count", head + "4294967295, 'idle_timeout', 0", with_monitors(4294967295u)},
      {"idle out of range", head + "2, 'idle_timeout', 4294967296",
       fail("Integer 4294967296 out of range at index: 14, name: is_idle")},
      {"negative monitors", head + "-1, 'idle_timeout', 0",
       fail("Integer -1 out of range at index: 12, name: monitor_count")},
      {"too many monitors", head + "4294967296, 'idle_timeout', 0",
       fail("Integer 4294967296 out of range at index: 12, name: monitor_count")},
      {"real start",
       "7, 1000.5, 2000, 1, 'linux', 'pc', 'code', 'Code', 'main.cpp', 'ex', 'Core Work', "
       "'maximized', 2, 'idle_timeout', 0",
       fail("Invalid column type Real at index: 1, name: start_time")},
      {"null app",
       "7, 1000, 2000, 1, 'linux', 'pc', 'code', NULL, 'main.cpp', 'ex', 'Core Work', 'maximized', "
       "2, 'idle_timeout', 0",
       fail("Invalid column type Null at index: 7, name: app_name")},
      {"null idle", head + "2, 'idle_timeout', NULL",
       fail("Invalid column type Null at index: 14, name: is_idle")},
      {"first error wins",
       "7, 'x', 2000, 1, 'linux', 'pc', 'code', NULL, 'main.cpp', 'ex', 'Core Work', 'maximized', "
       "2, 'idle_timeout', 0",
       fail("Invalid column type Text at index: 1, name: start_time")},
      {"title not utf-8",
       "7, 1000, 2000, 1, 'linux', 'pc', 'code', 'Code', CAST(x'ff' AS TEXT), 'ex', 'Core Work', "
       "'maximized', 2, 'idle_timeout', 0",
       fail("Invalid UTF-8 text at index: 8, name: window_title")},
  };
  // Comparing whole Results checks the mapped records and the error texts alike.
  for (const auto& c : cases) EXPECT_EQ(map_values(t, c.values), c.expected) << c.label;
}

TEST(IntervalRowTest, WritesCompactJsonWithEscapes) {
  // This is a record not yet stored: it has no id and no site domain, a negative start, and a
  // title holding characters that need escaping.
  ActivityInterval open = full_record();
  open.id.reset();
  open.site_domain.reset();
  open.window_title = std::string(
      "a\"b\\c\nd\x01\x7f"
      "\u00e9\u6f22");
  open.start_time = -5;
  open.is_idle = true;

  struct Case {
    const char* label;
    std::vector<ActivityInterval> records;
    std::string expected;
  };
  const std::string stored_json =
      R"({"id":7,"start_time":1000,"end_time":2000,"duration_seconds":1,"os_platform":"linux",)"
      R"("device_name":"pc","process_name":"code","app_name":"Code","window_title":"main.cpp",)"
      R"("site_domain":"ex","category":"Core Work","window_state":"maximized","monitor_count":2,)"
      R"("end_reason":"idle_timeout","is_idle":false})";
  const std::string open_json =
      R"({"id":null,"start_time":-5,"end_time":2000,"duration_seconds":1,"os_platform":"linux",)"
      R"("device_name":"pc","process_name":"code","app_name":"Code",)"
      "\"window_title\":\"a\\\"b\\\\c\\nd\\u0001\x7f\u00e9\u6f22\","
      R"("site_domain":null,"category":"Core Work","window_state":"maximized","monitor_count":2,)"
      R"("end_reason":"idle_timeout","is_idle":true})";
  const Case cases[] = {
      {"empty", {}, "[]"},
      {"one stored", {full_record()}, "[" + stored_json + "]"},
      {"open and stored", {open, full_record()}, "[" + open_json + "," + stored_json + "]"},
  };
  for (const auto& c : cases) {
    // write_intervals_json appends to its output, so the prefix must survive. An empty list still
    // writes "[]".
    std::string out = "prefix:";
    write_intervals_json(c.records, out);
    EXPECT_EQ(out, "prefix:" + c.expected) << c.label;
  }
}

}  // namespace
}  // namespace quorlane::db
