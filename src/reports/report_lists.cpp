/*
 * Turns a report's totals maps into the sorted lists the page shows. category_stats gives each
 * category its share of active plus idle seconds, then appends idle after sorting. merge_range_app
 * and merge_day_apps gather applications across days into RangeApps, and range_app_stats sorts and
 * trims them. website_stats follows a WebsiteListRule: it sets aside pooled keys, keeps the
 * largest sites and closes the list with the pool. All sums saturate.
 */
#include "reports/report_lists.hpp"

#include "common/saturating.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "tracker/parser/categories.hpp"

namespace quorlane::reports {

namespace website = tracker::parser::website;

std::vector<CategoryStat> category_stats(const SecondsMap& categories, std::int64_t active_seconds,
                                         std::int64_t idle_seconds) {
  // Shares are taken of active plus idle, so categories and the idle entry together make up the
  // whole day.
  const std::int64_t whole = saturating_add(active_seconds, idle_seconds);
  std::vector<CategoryStat> list;
  list.reserve(categories.size() + 1);
  for (const auto& [name, seconds] : categories) {
    list.push_back({name, seconds, db::share_percentage(seconds, whole), category_color(name)});
  }
  sort_by_seconds(list);
  // Idle is appended after sorting, so it always comes last whatever its size.
  if (idle_seconds > 0) {
    list.push_back({std::string(tracker::parser::category::kIdle), idle_seconds,
                    db::share_percentage(idle_seconds, whole), std::string(kIdleColor)});
  }
  return list;
}

void merge_range_app(RangeApps& apps, const std::string& name, const std::string& category,
                     std::int64_t total_seconds, std::int64_t session_count) {
  auto [it, inserted] = apps.try_emplace(name);
  // Only a newly inserted application takes `category`; later days never change it.
  if (inserted) it->second.category = category;
  it->second.total_seconds = saturating_add(it->second.total_seconds, total_seconds);
  it->second.session_count = saturating_add(it->second.session_count, session_count);
}

void merge_day_apps(RangeApps& apps, const AppAccumulators& day_apps) {
  for (const auto& [name, app] : day_apps) {
    // Each day supplies the application's top category for that day, which counts only if the
    // application is new to `apps`.
    merge_range_app(apps, name, db::top_entry_by_seconds(app.categories), app.total_seconds,
                    app.session_count);
  }
}

std::vector<AppStat> range_app_stats(const RangeApps& apps, std::int64_t active_seconds,
                                     std::size_t limit) {
  std::vector<AppStat> list;
  list.reserve(apps.size());
  for (const auto& [name, app] : apps) {
    list.push_back({name, app.category, app.total_seconds,
                    db::share_percentage(app.total_seconds, active_seconds), app.session_count});
  }
  sort_by_seconds(list);
  // Applications beyond `limit` are dropped, not pooled.
  if (list.size() > limit) list.resize(limit);
  return list;
}

std::vector<WebsiteStat> website_stats(const SecondsMap& sites, const WebsiteListRule& rule) {
  std::int64_t total = 0;
  std::int64_t pool = 0;
  std::vector<WebsiteStat> list;
  for (const auto& [key, seconds] : sites) {
    total = saturating_add(total, seconds);
    // Existing "Other Websites" seconds, short sites and, if the rule says so, navigation all go
    // into the pool.
    const bool pooled = key == website::kOtherWebsites || seconds < rule.min_seconds ||
                        (rule.pool_navigation && key == website::kBrowserNavigation);
    if (pooled) {
      pool = saturating_add(pool, seconds);
    } else {
      list.push_back({key, seconds, 0.0});
    }
  }
  sort_by_seconds(list);
  // Runs only when `cut_joins_pool` is set; otherwise sites past `listed` are simply dropped.
  for (std::size_t i = rule.listed; rule.cut_joins_pool && i < list.size(); ++i) {
    pool = saturating_add(pool, list[i].total_seconds);
  }
  if (list.size() > rule.listed) list.resize(rule.listed);
  // Shares use the total of every key, pooled ones included. Example with kRangeWebsites: {a:120,
  // b:30, Other Websites:50} gives a total of 200 and a pool of 80, so a is 60% and Other Websites
  // 40%.
  for (auto& site : list) site.percentage = db::share_percentage(site.total_seconds, total);
  // With `pool_needs_listed`, a pool with no listed site ahead of it is left out, and the list is
  // empty.
  if (pool > 0 && (!rule.pool_needs_listed || !list.empty())) {
    list.push_back({std::string(website::kOtherWebsites), pool, db::share_percentage(pool, total)});
  }
  return list;
}

void add_seconds(SecondsMap& map, const std::string& name, std::int64_t seconds) {
  // A missing name is inserted at zero before the saturating add.
  auto& entry = map[name];
  entry = saturating_add(entry, seconds);
}

}  // namespace quorlane::reports
