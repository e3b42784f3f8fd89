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

// How a report turns its websites map into a list.
struct WebsiteListRule {
  std::size_t listed = 0;          // the most sites listed
  std::int64_t min_seconds = 0;    // a key with fewer seconds goes to the pool
  bool pool_navigation = false;    // "Browser Navigation" goes to the pool
  bool cut_joins_pool = false;     // sites beyond `listed` go to the pool (else they are dropped)
  bool pool_needs_listed = false;  // the pool closes the list only after a listed site
};

// The dashboard: fourteen sites, then everything else pooled.
inline constexpr WebsiteListRule kDashboardWebsites{14, 0, true, true, false};
// The long-range reports: ten sites of at least 60 s; shorter ones pooled, the rest dropped.
inline constexpr WebsiteListRule kRangeWebsites{10, 60, false, false, true};

// The sites of `sites` other than "Other Websites" (and those `rule` pools), largest first
// (stable), with their share of every key's seconds; then "Other Websites" holding the pool when
// it is above 0.
[[nodiscard]] std::vector<WebsiteStat> website_stats(const SecondsMap& sites,
                                                     const WebsiteListRule& rule);

// Adds `seconds` to the entry `name` of `map`, saturating.
void add_seconds(SecondsMap& map, const std::string& name, std::int64_t seconds);

}  // namespace quorlane::reports
