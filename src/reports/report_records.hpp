#pragma once
// The list records every report sends to the page (applications, categories, websites, local
// hours), their JSON writers, the category colour table and the reader of stored category maps.
// Thread: any; nothing here keeps state or takes a lock.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/json_writer.hpp"
#include "common/result.hpp"
#include "db/aggregation/aggregation_rules.hpp"

namespace quorlane::reports {

// Seconds per name (category, website key); keys compared as exact bytes.
using SecondsMap = db::SecondsByName;

// One application in a report.
struct AppStat {
  std::string name;
  std::string category;  // the category with the most seconds within the application
  std::int64_t total_seconds = 0;
  double percentage = 0.0;  // share of the report's active seconds, one decimal
  std::int64_t session_count = 0;

  bool operator==(const AppStat&) const = default;
};

// One category in a report.
struct CategoryStat {
  std::string category;
  std::int64_t total_seconds = 0;
  double percentage = 0.0;
  std::string color;  // "#rrggbb" from category_color

  bool operator==(const CategoryStat&) const = default;
};

// One website key ("Other Websites" for the pooled remainder) in a report.
struct WebsiteStat {
  std::string domain;
  std::int64_t total_seconds = 0;
  double percentage = 0.0;

  bool operator==(const WebsiteStat&) const = default;
};

// One local clock hour of the dashboard.
struct HourlyStat {
  std::uint32_t hour = 0;  // 0..23
  std::int64_t active_seconds = 0;
  std::int64_t idle_seconds = 0;
  SecondsMap categories;  // active seconds of the hour per category

  bool operator==(const HourlyStat&) const = default;
};

// Running totals of one application while a report is built.
using AppAccumulator = db::AppTotals;
using AppAccumulators = std::unordered_map<std::string, AppAccumulator>;

inline constexpr std::string_view kIdleColor = "#9ca3af";

// The 24 hours 0..23 in order, all at zero with empty maps.
[[nodiscard]] std::vector<HourlyStat> empty_hours();

// The colour of a category: "#" and six lower-case hex digits; exact, case-sensitive match of the
// whole name, "#64748b" for every name the table does not list.
[[nodiscard]] std::string category_color(std::string_view category);

// Reads a stored category map: one JSON object whose values are all integers in the signed 64-bit
// range, JSON white space around tokens; a repeated key keeps its later value. Anything else is an
// error (callers then use an empty map).
[[nodiscard]] Result<SecondsMap> parse_categories_json(std::string_view text);

// Removes one entry from `apps` and turns it into its AppStat, the percentage taken of
// `active_total`; none once `apps` is empty. The order of the entries carries no meaning.
[[nodiscard]] std::optional<AppStat> next_app_stat(AppAccumulators& apps,
                                                   std::int64_t active_total);

// Stable sort by total_seconds, largest first.
void sort_by_seconds(std::vector<AppStat>& list);
void sort_by_seconds(std::vector<CategoryStat>& list);
void sort_by_seconds(std::vector<WebsiteStat>& list);

// Writers of the four list members: each writes the member key ("top_apps", "top_categories",
// "top_websites", "hourly") and the array into the enclosing object of `w`.
void serialize_top_apps(json::Writer& w, std::span<const AppStat> list);
void serialize_top_categories(json::Writer& w, std::span<const CategoryStat> list);
void serialize_top_websites(json::Writer& w, std::span<const WebsiteStat> list);
void serialize_hourly(json::Writer& w, std::span<const HourlyStat> list);

// Writes a name-to-seconds map as a JSON object (member order undefined).
void write_seconds_map(json::Writer& w, const SecondsMap& map);

}  // namespace quorlane::reports
