/*
 * Builds and writes the list records of a report. A fixed table maps category names to colours.
 * Stored category maps are read from JSON text, and every value is checked to fit a signed 64-bit
 * integer. Application totals are drained one at a time into AppStat records, the lists are stably
 * sorted by seconds, and each list is written as a named array through json::Writer. The hourly
 * writer reuses write_seconds_map for each hour's category object, and empty_hours gives the 24
 * slots that hourly totals fill.
 */
#include "reports/report_records.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "db/aggregation/day_metrics.hpp"
#include "tracker/parser/categories.hpp"

namespace quorlane::reports {
namespace {

struct ColorRule {
  std::string_view category;
  std::string_view color;
};

constexpr std::string_view kDefaultColor = "#64748b";

namespace category = tracker::parser::category;

constexpr std::string_view kCoreColor = "#1d4ed8";
constexpr std::string_view kAiColor = "#8b5cf6";
constexpr std::string_view kResearchColor = "#06b6d4";
constexpr std::string_view kLeisureColor = "#eab308";

// category_color searches this table linearly, and the first matching row wins. Several categories
// share one colour constant, so changing a constant recolours its whole group. kIdleColor comes
// from the header.
constexpr std::array<ColorRule, 18> kColors{{
    {category::kCoreWork, kCoreColor},
    {category::kDevelopment, kCoreColor},
    {category::kProductivity, kCoreColor},
    {category::kDesign, kCoreColor},
    {category::kAiLlms, kAiColor},
    {category::kAiResearch, kAiColor},
    {category::kResearchReading, kResearchColor},
    {category::kKnowledgeAi, kResearchColor},
    {category::kBrowserSearch, kResearchColor},
    {category::kNewsInformation, kResearchColor},
    {category::kReadingReference, kResearchColor},
    {category::kCommunication, "#ea580c"},
    {category::kLeisureSocial, kLeisureColor},
    {category::kEntertainment, kLeisureColor},
    {category::kMediaVideo, kLeisureColor},
    {category::kSocial, kLeisureColor},
    {category::kGaming, "#f43f5e"},
    {category::kIdle, kIdleColor},
}};

template <typename Stat>
void stable_sort_by_seconds(std::vector<Stat>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const Stat& a, const Stat& b) { return a.total_seconds > b.total_seconds; });
}

}  // namespace

std::vector<HourlyStat> empty_hours() {
  std::vector<HourlyStat> hours(24);
  // The index is the hour, so hours[h].hour == h for every slot.
  for (std::uint32_t h = 0; h < 24; ++h) hours[h].hour = h;
  return hours;
}

std::string category_color(std::string_view category) {
  for (const auto& rule : kColors) {
    if (rule.category == category) return std::string(rule.color);
  }
  return std::string(kDefaultColor);
}

Result<SecondsMap> parse_categories_json(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value instead of throwing, and the next
  // line turns that into an error.
  const auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return fail("categories are not a JSON object");
  SecondsMap out;
  out.reserve(doc.size());
  for (const auto& [name, value] : doc.items()) {
    // is_number_integer is also true for unsigned values, so this branch takes only values the
    // parser stored as signed, negatives included.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
      out[name] = value.get<std::int64_t>();
    } else if (value.is_number_unsigned() &&
               value.get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      // An unsigned value up to INT64_MAX converts exactly. 9223372036854775808 fails the check
      // above and falls to the error, as do a float such as 1.5, a string and null.
      out[name] = static_cast<std::int64_t>(value.get<std::uint64_t>());
    } else {
      return fail("category seconds are not a 64-bit integer");
    }
  }
  return out;
}

std::optional<AppStat> next_app_stat(AppAccumulators& apps, std::int64_t active_total) {
  if (apps.empty()) return std::nullopt;
  // extract unlinks the node but keeps it alive in entry, so acc and the key stay valid. Moving
  // the key out avoids copying the name.
  auto entry = apps.extract(apps.begin());
  const AppAccumulator& acc = entry.mapped();
  return AppStat{std::move(entry.key()), db::top_entry_by_seconds(acc.categories),
                 acc.total_seconds, db::share_percentage(acc.total_seconds, active_total),
                 acc.session_count};
}

void sort_by_seconds(std::vector<AppStat>& list) { stable_sort_by_seconds(list); }
void sort_by_seconds(std::vector<CategoryStat>& list) { stable_sort_by_seconds(list); }
void sort_by_seconds(std::vector<WebsiteStat>& list) { stable_sort_by_seconds(list); }

void serialize_top_apps(json::Writer& w, std::span<const AppStat> list) {
  w.key("top_apps").begin_array();
  for (const auto& app : list) {
    w.begin_object()
        .member("name", app.name)
        .member("category", app.category)
        .member("total_seconds", app.total_seconds)
        .member("percentage", app.percentage)
        .member("session_count", app.session_count)
        .end_object();
  }
  w.end_array();
}

void serialize_top_categories(json::Writer& w, std::span<const CategoryStat> list) {
  w.key("top_categories").begin_array();
  for (const auto& cat : list) {
    w.begin_object()
        .member("category", cat.category)
        .member("total_seconds", cat.total_seconds)
        .member("percentage", cat.percentage)
        .member("color", cat.color)
        .end_object();
  }
  w.end_array();
}

void serialize_top_websites(json::Writer& w, std::span<const WebsiteStat> list) {
  w.key("top_websites").begin_array();
  for (const auto& site : list) {
    w.begin_object()
        .member("domain", site.domain)
        .member("total_seconds", site.total_seconds)
        .member("percentage", site.percentage)
        .end_object();
  }
  w.end_array();
}

void serialize_hourly(json::Writer& w, std::span<const HourlyStat> list) {
  w.key("hourly").begin_array();
  for (const auto& hour : list) {
    w.begin_object()
        .member("hour", hour.hour)
        .member("active_seconds", hour.active_seconds)
        .member("idle_seconds", hour.idle_seconds)
        .key("categories");
    // The "categories" key was written just above, so this object becomes its value and must come
    // right after that key.
    write_seconds_map(w, hour.categories);
    w.end_object();
  }
  w.end_array();
}

void write_seconds_map(json::Writer& w, const SecondsMap& map) {
  w.begin_object();
  for (const auto& [name, seconds] : map) w.member(name, seconds);
  w.end_object();
}

}  // namespace quorlane::reports
