/*
 * Tests the report commands: device filter trimming, the CSV export reply, the dashboard's device
 * filter and integer arguments, timeline and recent-activity limits, and the timeline's change
 * key. It also covers the periodic report's two day forms and the lifetime overview of an empty
 * store. `insert_rows` stores 20 s rows inside one transaction, alternating two applications so
 * that neighbours stay separate. `result_member` parses a reply and picks the result or one member
 * of it.
 */
#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "commands/command_bodies.hpp"
#include "common/json_writer.hpp"
#include "reports/csv_export.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

// 2026-03-10 00:00 UTC, the day of the fixture's clock.
constexpr std::int64_t kDay = 1773100800000;

class ReportCommandsTest : public CommandFixture {
 protected:
  // Stores `count` rows of 20 s from 08:00 (the first one `first` rows later), alternating
  // between two applications so that no two neighbours join.
  void insert_rows(int count, const std::string& device = "box", int first = 0) {
    // The transaction lets a 2001-row insert commit as a whole.
    store_.exec("BEGIN");
    for (int i = first; i < first + count; ++i) {
      // Row i starts 8 h plus i × 20 s after the day's start; for example, i = 3 starts at 8 h
      // plus 60 s.
      const std::int64_t start = kDay + (std::int64_t{8} * 3'600'000) + (std::int64_t{i} * 20'000);
      // Even i is "B" and odd i is "A", so the first row, i = 0, belongs to B.
      testing::TestRow row = testing::span_row(start, 20, i % 2 ? "A" : "B", "Core Work");
      row.os_platform = "linux";
      row.device_name = device;
      row.process_name = "p";
      row.window_title = "t";
      testing::insert_row(*db().conn->lock(), row);
    }
    store_.exec("COMMIT");
  }

  // The member `key` of the answer's result.
  json::Value result_member(std::string_view command, std::string_view args, std::string_view key) {
    auto frame = json::parse_strict(call(command, args));
    EXPECT_TRUE(frame);
    const json::Value* ok = json::find_member(*frame, "ok");
    // When the reply has no "ok" member the result is null; an empty key answers the whole result.
    if (ok == nullptr) return nullptr;
    return key.empty() ? *ok : *json::find_member(*ok, key);
  }
};

TEST(DeviceFilterTest, BlankAndAllMeanEveryDevice) {
  struct Case {
    std::optional<std::string> given;
    std::optional<std::string> expected;
  };
  // Whitespace, including U+3000 and U+00A0, is trimmed, and a blank value or "all" in any case
  // means no filter; other text keeps its case, and "all x" stays a device name.
  const Case cases[] = {
      {std::nullopt, std::nullopt}, {"", std::nullopt},    {" \t\u3000", std::nullopt},
      {"all", std::nullopt},        {"ALL", std::nullopt}, {" aLl\n", std::nullopt},
      {"all x", "all x"},           {"  Box ", "Box"},     {"all\u00a0", std::nullopt},
      {"\u00a0Laptop", "Laptop"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(device_filter(c.given), c.expected) << c.given.value_or("-");
}

// The reply carries the export's CSV text as one JSON string, exactly as escaping the text after
// building it gives, titles with quotes, commas, line ends, control and non-ASCII characters too.
TEST_F(ReportCommandsTest, CsvExportAnswersTheTextAsOneJsonString) {
  insert_rows(3);
  testing::TestRow row =
      testing::span_row(kDay + (std::int64_t{9} * 3'600'000), 5, "Ed\"it,or", "Core Work");
  // The title mixes a quote, a comma, CRLF, a tab, control bytes, a backslash, non-ASCII text and
  // an emoji.
  row.window_title = "\"q\", x\r\ny\t\x02\\ Vi\u1ec7t \u65e5\u672c \x1f\x7f\b\f \U0001F600";
  row.site_domain = "a\"b";
  testing::insert_row(*db().conn->lock(), row);

  const auto csv = reports::build_csv_export(db());
  ASSERT_TRUE(csv.has_value());
  std::string expected = R"({"ok":)";
  json::append_string(expected, *csv);
  expected += '}';
  EXPECT_EQ(call("export_csv_data"), expected);
  // CSV doubles each quote inside the quoted field, and JSON then escapes each quote, so "q"
  // appears as \"\"\"q\"\".
  EXPECT_NE(expected.find(R"(\"\"\"q\"\", x\r\ny\t\u0002\\ Vi)"), std::string::npos);
  EXPECT_NE(expected.find("\\u001f\x7f\\b\\f \U0001F600"), std::string::npos);
}

TEST_F(ReportCommandsTest, DashboardFiltersByTheNormalisedDevice) {
  // Devices "box" (2 rows, 40 s) and "Box" (3 rows, 60 s) share start times; together they make
  // 100 s.
  insert_rows(2, "box");
  insert_rows(3, "Box");
  const std::string window = R"("startMs":1773100800000,"endMs":1773187199999)";
  struct Case {
    const char* device;
    std::int64_t seconds;
  };
  // Null, absent or " ALL " counts every device; " box " is trimmed to match 40 s; the match is
  // case-sensitive; and "all box" names no device.
  const Case cases[] = {{"", 100},
                        {R"(,"deviceName":null)", 100},
                        {R"(,"deviceName":" ALL ")", 100},
                        {R"(,"deviceName":" box ")", 40},
                        {R"(,"deviceName":"Box")", 60},
                        {R"(,"deviceName":"all box")", 0}};
  for (const auto& c : cases) {
    const std::string args = "{" + window + c.device + "}";
    EXPECT_EQ(result_member("get_dashboard_summary", args, "total_active_seconds"), c.seconds)
        << args;
  }
  EXPECT_EQ(error_of("get_dashboard_summary", R"({"startMs":1.5,"endMs":2})"),
            "invalid args `startMs` for command `get_dashboard_summary`: invalid type: floating "
            "point `1.5`, expected i64");
  // A float is refused even when its value is whole.
  EXPECT_EQ(error_of("get_dashboard_summary", R"({"startMs":1000.0,"endMs":2})"),
            "invalid args `startMs` for command `get_dashboard_summary`: invalid type: floating "
            "point `1000.0`, expected i64");
  // Store errors reach the page as the bare SQLite message.
  store_.exec("DROP TABLE activity_intervals");
  EXPECT_EQ(error_of("get_dashboard_summary", "{" + window + "}"),
            "no such table: activity_intervals");
}

TEST_F(ReportCommandsTest, TimelineAndRecentActivitiesUseTheirLimits) {
  // With 2001 rows, the timeline's default cap of 2000 and recent activity's default of 100 both
  // bite.
  insert_rows(2001);
  const std::string window = R"("startMs":1773100800000,"endMs":1773187199999)";
  struct Case {
    const char* command;
    std::string args;
    std::size_t entries;
  };
  const Case cases[] = {
      {"get_day_timeline", "{" + window + "}", 2000},
      {"get_day_timeline", "{" + window + R"(,"limit":null})", 2000},
      {"get_day_timeline", "{" + window + R"(,"limit":3})", 3},
      {"get_day_timeline", "{" + window + R"(,"limit":0})", 0},
      {"get_recent_activities", "{}", 100},
      {"get_recent_activities", "[1,2]", 100},
      {"get_recent_activities", R"({"limit":7})", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(result_member(c.command, c.args, "").size(), c.entries) << c.command << c.args;
  }
  // 2^32 lies one past the u32 range, and -1 below it, so both are rejected.
  EXPECT_EQ(error_of("get_day_timeline", "{" + window + R"(,"limit":4294967296})"),
            "invalid args `limit` for command `get_day_timeline`: invalid value: integer "
            "`4294967296`, expected u32");
  EXPECT_EQ(error_of("get_recent_activities", R"({"limit":-1})"),
            "invalid args `limit` for command `get_recent_activities`: invalid value: integer "
            "`-1`, expected u32");
  // With limit 1 the timeline answers its first entry: row 1, app B, at 08:00, with a null site.
  const auto first = result_member("get_day_timeline", "{" + window + R"(,"limit":1})", "")[0];
  EXPECT_EQ(first.dump(),
            R"({"id":1,"start_time":1773129600000,"end_time":1773129620000,"duration_seconds":20,)"
            R"("os_platform":"linux","device_name":"box","process_name":"p","app_name":"B",)"
            R"("window_title":"t","site_domain":null,"category":"Core Work",)"
            R"("window_state":"normal","monitor_count":1,"end_reason":"app_switch",)"
            R"("is_idle":false})");
}

// Asked with the change key of its last answer, the day timeline sends only the entries after
// those the page keeps; the kept entries and the sent ones together are always the whole list
// that the same question without a key answers at that moment.
TEST_F(ReportCommandsTest, TimelineChangeKeySendsOnlyWhatFollowsTheKeptEntries) {
  const std::string window = R"("startMs":1773100800000,"endMs":1773187199999)";
  json::Value shown = json::Value::array();
  std::string key;
  // Asks with `key` for `device_args`, merges the answer into `shown`, and answers how many
  // entries were kept.
  const auto refresh = [&](const std::string& device_args = "") {
    const std::string question = "{" + window + device_args;
    const json::Value change = result_member(
        "get_day_timeline", question + R"(,"changeKey":)" + json::Value(key).dump() + "}", "");
    // `kept` entries at the front of what is shown stay, and the sent entries follow them; the
    // merge must equal the answer asked without a key.
    const auto kept = change.at("kept").get<std::size_t>();
    EXPECT_LE(kept, shown.size());
    json::Value merged = json::Value::array();
    for (std::size_t i = 0; i < kept && i < shown.size(); ++i) merged.push_back(shown[i]);
    for (const auto& entry : change.at("intervals")) merged.push_back(entry);
    shown = merged;
    key = change.at("change_key").get<std::string>();
    EXPECT_EQ(shown, result_member("get_day_timeline", question + "}", "")) << question;
    return kept;
  };

  insert_rows(5);
  EXPECT_EQ(refresh(), 0U) << "a first question keeps nothing";
  // The key is a number, a colon, then a hash; five rows give "4:" and eight give "7:".
  EXPECT_EQ(key.substr(0, 2), "4:");
  open_editor_interval(kNow - 60'000);
  // After the interval opens, four of the five settled entries are kept and the rest, with the
  // live part, are sent.
  EXPECT_EQ(refresh(), 4U) << "the live part follows the settled entries";
  EXPECT_EQ(refresh(), 4U) << "an answer for the same rows keeps the same entries";
  insert_rows(3, "box", 5);
  EXPECT_EQ(refresh(), 4U) << "new rows keep what came before them";
  EXPECT_EQ(key.substr(0, 2), "7:");

  store_.exec("UPDATE activity_intervals SET window_title = 'edited' WHERE id = 2");
  // An edit within the kept entries makes the next answer keep nothing; the one after keeps seven
  // again.
  EXPECT_EQ(refresh(), 0U) << "an edit before the kept entries sends everything";
  EXPECT_EQ(refresh(), 7U);
  // A change through another connection is seen the same way.
  store_.exec_elsewhere("UPDATE activity_intervals SET window_title = 'elsewhere' WHERE id = 3");
  EXPECT_EQ(refresh(), 0U) << "so does an edit by another program";
  EXPECT_EQ(refresh(R"(,"deviceName":"box")"), 0U) << "a key of another question keeps nothing";
  EXPECT_EQ(refresh(R"(,"deviceName":"box")"), 7U);
  store_.exec("DELETE FROM activity_intervals WHERE id > 6");
  // After the delete, fewer settled rows remain than the key counts, so nothing is kept.
  EXPECT_EQ(refresh(R"(,"deviceName":"box")"), 0U) << "fewer settled entries than the key's";

  // Keys that are empty, lack a colon or hash, have a non-numeric or overflowing count, or hold a
  // non-hex digit all keep nothing.
  for (const char* wrong : {"", "7", "7:", "x:0123456789abcdef", "7:0123456789abcdeg",
                            "99999999999999999999999:0123456789abcdef"}) {
    key = wrong;
    EXPECT_EQ(refresh(R"(,"deviceName":"box")"), 0U) << wrong;
  }
  // A non-string change key is rejected as an argument error.
  EXPECT_EQ(error_of("get_day_timeline", "{" + window + R"(,"changeKey":5})"),
            "invalid args `changeKey` for command `get_day_timeline`: invalid type: integer `5`, "
            "expected a string");
}

TEST_F(ReportCommandsTest, PeriodicReportReadsDaysAsObjectsOrArrays) {
  insert_rows(4);
  // Days may be a positional array or an object, whose unknown keys are ignored.
  const std::string args = R"({"startMs":1773100800000,"endMs":1773187199999,"days":[)"
                           R"(["2026-03-09","Mon",1773014400000,1773100799999],)"
                           R"({"day_label":"Tue","date_str":"2026-03-10","start_ms":1773100800000,)"
                           R"("end_ms":1773187199999,"note":"ignored"}]})";
  const json::Value stats = result_member("get_periodic_report", args, "daily_stats");
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0]["day_label"], "Mon");
  // The first day has no rows, so it has no top app.
  EXPECT_EQ(stats[0]["top_app"], nullptr);
  // Tuesday's four 20 s rows make 80 s.
  EXPECT_EQ(stats[1]["active_seconds"], 80);
  EXPECT_EQ(result_member("get_periodic_report", args, "peak_day_label"), "Tue");

  struct Case {
    const char* days;
    const char* reason;
  };
  // Each bad form names the problem in the "days" argument.
  const Case cases[] = {
      {R"({"date_str":"2026-03-10"})", "invalid type: map, expected a sequence"},
      {R"([{"date_str":"2026-03-10"}])", "missing field `day_label`"},
      {R"([["2026-03-10","Tue",1]])", "invalid length 3, expected struct DayRange with 4 elements"},
      {R"([["2026-03-10","Tue",1,2.0]])", "invalid type: floating point `2.0`, expected i64"},
      {R"(null)", "invalid type: null, expected a sequence"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of("get_periodic_report",
                       std::string(R"({"startMs":0,"endMs":1,"days":)") + c.days + "}"),
              std::string("invalid args `days` for command `get_periodic_report`: ") + c.reason)
        << c.days;
  }
}

TEST_F(ReportCommandsTest, LifetimeOverviewOfAnEmptyStore) {
  // An empty store answers zeros, empty lists and a null peak date, with golden hours 9 to 11 and
  // Tuesday as the peak weekday.
  EXPECT_EQ(call("get_lifetime_overview"),
            R"({"ok":{"total_active_seconds":0,"total_idle_seconds":0,"total_days_tracked":0,)"
            R"("all_time_longest_streak_seconds":0,"peak_day_date":null,)"
            R"("peak_day_active_seconds":0,"top_categories":[],"day_type_counts":{)"
            R"("hard_work_days":0,"light_days":0,"online_days":0,"lazy_work_days":0,)"
            R"("zen_master_days":0,"offline_days":0,"other_days":0,"total_days":0},)"
            R"("golden_focus_hour_start":9,"golden_focus_hour_end":11,)"
            R"("peak_day_of_week":"Tuesday","top_apps":[],"top_websites":[]}})");
}

}  // namespace
}  // namespace quorlane::commands
