#pragma once
// Turning a report's totals maps into the sorted lists the page shows: categories (with the
// closing "Idle" entry), and the application and website lists of the long-range reports (the
// periodic report and the lifetime overview), which read past days from the daily caches.
// Thread: any; pure.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/report_records.hpp"

namespace quorlane::reports {

inline constexpr std::string_view kOtherWebsites = "Other Websites";
inline constexpr std::string_view kCoreWork = "Core Work";

// One category per entry with its share of active + idle seconds and its colour, most seconds
// first (stable); then "Idle" with the idle seconds when there are any, whatever their size.
[[nodiscard]] std::vector<CategoryStat> category_stats(const SecondsMap& categories,
                                                       std::int64_t active_seconds,
                                                       std::int64_t idle_seconds);

// An application of a long-range report: the category it was first filed under and its totals.
struct RangeApp {
  std::string category;
  std::int64_t total_seconds = 0;
  std::int64_t session_count = 0;
};
using RangeApps = std::unordered_map<std::string, RangeApp>;

// Adds totals to `apps`, inserting the application under `category` when it is new; one already
// present keeps its category.
void merge_range_app(RangeApps& apps, const std::string& name, const std::string& category,
                     std::int64_t total_seconds, std::int64_t session_count);

// Folds one day's applications into `apps`, each under its own top category of the day.
void merge_day_apps(RangeApps& apps, const AppAccumulators& day_apps);

// The first `limit` applications by seconds (stable), with their share of `active_seconds`.
[[nodiscard]] std::vector<AppStat> range_app_stats(const RangeApps& apps,
                                                   std::int64_t active_seconds, std::size_t limit);

// The websites of a long-range report: keys of at least 60 s other than "Other Websites" are
// candidates, the ten largest listed with their share of every key's seconds; the seconds of the
// other keys (short ones and "Other Websites") close the list as "Other Websites" when at least
// one site is listed. Candidates beyond the tenth are dropped.
[[nodiscard]] std::vector<WebsiteStat> range_website_stats(const SecondsMap& sites);

// Adds `seconds` to the entry `name` of `map`, saturating.
void add_seconds(SecondsMap& map, const std::string& name, std::int64_t seconds);

}  // namespace quorlane::reports
