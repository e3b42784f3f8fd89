/*
 * Tests report_records: category colors by name, parsing of stored category maps, draining app
 * accumulators into AppStats, and the JSON output of the list members.
 */
#include "reports/report_records.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorlane::reports {
namespace {

// Only exact names get their own color; a change of case, a trailing space, an unknown name or an
// empty name all fall back to one shared color.
TEST(ReportRecordsTest, CategoryColorsMatchWholeNamesExactly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Core Work", "#1d4ed8"},     {"Design", "#1d4ed8"},
      {"AI / Research", "#8b5cf6"}, {"Reading & Reference", "#06b6d4"},
      {"Communication", "#ea580c"}, {"Social", "#eab308"},
      {"Gaming", "#f43f5e"},        {"Idle", "#9ca3af"},
      {"core work", "#64748b"},     {"Browser / Web", "#64748b"},
      {"Core Work ", "#64748b"},    {"", "#64748b"},
  };
  for (const auto& [name, color] : cases) EXPECT_EQ(category_color(name), color) << name;
}

TEST(ReportRecordsTest, ParsesStoredCategoryMaps) {
  EXPECT_EQ(parse_categories_json("{}"), SecondsMap{});
  // Space, tab, CR and LF around tokens are allowed. A repeated key keeps its last value, and
  // negative values pass.
  EXPECT_EQ(parse_categories_json(" {\t\"Gaming\" : 120 }\r\n"), (SecondsMap{{"Gaming", 120}}));
  EXPECT_EQ(parse_categories_json(R"({"A":1,"B":-2,"A":3})"), (SecondsMap{{"A", 3}, {"B", -2}}));
  // The whole int64 range parses, at both ends.
  EXPECT_EQ(parse_categories_json(R"({"A":9223372036854775807,"B":-9223372036854775808})"),
            (SecondsMap{{"A", INT64_MAX}, {"B", INT64_MIN}}));
  // Rejected: empty text, an array, fractions, strings, null, trailing text, one past INT64_MAX,
  // exponents, and a trailing vertical tab, which is not taken as whitespace.
  const std::vector<std::string> bad = {
      "",
      "[]",
      R"({"A":1.5})",
      R"({"A":"1"})",
      R"({"A":null})",
      R"({"A":1} x)",
      R"({"A":9223372036854775808})",
      R"({"A":1e2})",
      "{\"A\":1}\v",
  };
  for (const auto& text : bad) EXPECT_FALSE(parse_categories_json(text).has_value()) << text;
}

TEST(ReportRecordsTest, NextAppStatConsumesEntriesWithTheirTopCategoryAndShare) {
  AppAccumulators apps;
  // Code's two categories tie at 1 s and Core Work is chosen; Term has none and gets Research &
  // Reading. With a total of 3 s, the shares are 2/3 = 66.7 and 1/3 = 33.3.
  apps["Code"] = {1, 2, {{"Development", 1}, {"Core Work", 1}}};
  apps["Term"] = {2, 1, {}};
  std::vector<AppStat> stats;
  while (auto stat = next_app_stat(apps, 3)) stats.push_back(*stat);
  sort_by_seconds(stats);
  EXPECT_TRUE(apps.empty());
  EXPECT_EQ(stats, (std::vector<AppStat>{{"Term", "Research & Reading", 2, 66.7, 1},
                                         {"Code", "Core Work", 1, 33.3, 2}}));
  apps["Idle app"] = {5, 1, {}};
  // A total of zero gives a 0.0 share.
  EXPECT_EQ(next_app_stat(apps, 0)->percentage, 0.0);
}

TEST(ReportRecordsTest, WritesListMembersInKeyOrder) {
  std::string out;
  json::Writer w(out);
  w.begin_object();
  serialize_top_apps(w, std::vector<AppStat>{{"Code", "Development", 120, 66.7, 2}});
  serialize_top_categories(w, std::vector<CategoryStat>{{"Idle", 60, 33.3, "#9ca3af"}});
  serialize_top_websites(w, std::vector<WebsiteStat>{});
  auto hours = empty_hours();
  // Only two hours are kept, so the expected text stays short; hour 0 is still written, with an
  // empty categories object.
  hours.resize(2);
  hours[1].active_seconds = 100;
  hours[1].idle_seconds = 3;
  hours[1].categories["Gaming"] = 100;
  serialize_hourly(w, hours);
  w.end_object();
  EXPECT_EQ(out,
            R"({"top_apps":[{"name":"Code","category":"Development","total_seconds":120,)"
            R"("percentage":66.7,"session_count":2}],)"
            R"("top_categories":[{"category":"Idle","total_seconds":60,"percentage":33.3,)"
            R"("color":"#9ca3af"}],"top_websites":[],)"
            R"("hourly":[{"hour":0,"active_seconds":0,"idle_seconds":0,"categories":{}},)"
            R"({"hour":1,"active_seconds":100,"idle_seconds":3,"categories":{"Gaming":100}}]})");
}

}  // namespace
}  // namespace quorlane::reports
