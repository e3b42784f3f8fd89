/*
 * Computes the day-level figures from a window's category totals and from one walk over its active
 * rows. The streak and switch functions each build a filter for active rows in start order, feed
 * every row to a WindowMetricWalk, add the live span or piece after the stored rows, and read the
 * result; window_metrics does both from one query. Day type and productive percentage only sum
 * named category groups from a totals map, and top_entry_by_seconds picks one name from a map. A
 * query error is passed on unchanged and no partial figure is returned.
 */
#include "db/aggregation/day_metrics.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "common/saturating.hpp"
#include "db/sqlite/row_reader.hpp"
#include "tracker/parser/categories.hpp"

namespace quorlane::db {
namespace {

// The day-type thresholds in seconds. A bound one second short of a whole half hour is an
// inclusive one: core > 14399 means 4 h or more, while leisure needs more than 4 h (> 14400).
constexpr std::int64_t kOfflineBelow = 7200;       // under 2 h active
constexpr std::int64_t kHardWorkAbove = 14399;     // core work of 4 h or more
constexpr std::int64_t kLightDayAbove = 16199;     // research and AI of 4.5 h or more
constexpr std::int64_t kOnlineDayAbove = 14400;    // leisure and communication over 4 h
constexpr std::int64_t kLazyCoreAtMost = 5399;     // core work under 1.5 h ...
constexpr std::int64_t kLazyLeisureAbove = 10800;  // ... with gaming and leisure over 3 h
constexpr std::int64_t kZenCoreFrom = 3600;        // core work from 1 h ...
constexpr std::int64_t kZenCoreTo = 8999;          // ... to under 2.5 h
constexpr std::int64_t kZenOtherFrom = 1800;       // each other kind, if any, 30 min ...
constexpr std::int64_t kZenOtherTo = 7199;         // ... to under 2 h

// Sums the seconds of the listed names that the map holds, saturating at the 64-bit limits; a name
// the map lacks adds nothing, so an empty map gives 0.
std::int64_t sum_of(const SecondsByName& categories, std::span<const std::string_view> names) {
  std::int64_t sum = 0;
  for (const std::string_view name : names) {
    if (auto it = categories.find(std::string(name)); it != categories.end()) {
      sum = saturating_add(sum, it->second);
    }
  }
  return sum;
}

namespace category = tracker::parser::category;

std::int64_t core_of(const SecondsByName& c) { return sum_of(c, category::kCoreWorkGroup); }
std::int64_t ai_of(const SecondsByName& c) { return sum_of(c, category::kAiGroup); }
std::int64_t research_of(const SecondsByName& c) { return sum_of(c, category::kResearchGroup); }
std::int64_t communication_of(const SecondsByName& c) {
  return sum_of(c, category::kCommunicationGroup);
}
std::int64_t leisure_of(const SecondsByName& c) { return sum_of(c, category::kLeisureGroup); }
std::int64_t gaming_of(const SecondsByName& c) { return sum_of(c, category::kGamingGroup); }

// Walks the active rows of the window in (start_time, id) order.
Result<void> walk_rows(Connection& conn, std::int64_t start_ms, std::int64_t end_ms,
                       const MetricScope& scope, WindowMetricWalk& walk) {
  // The walk's streak and switch rules rely on pieces arriving by start time, so the filter asks
  // for start order and no ORDER BY text is added.
  WindowFilter filter;
  filter.lo = start_ms;
  filter.hi = end_ms;
  filter.active_only = true;
  filter.device_name = scope.device_name;
  filter.longest_row_span = scope.longest_row_span;
  filter.in_start_order = true;
  auto stmt = prepare_window_query(conn, kAggregationColumns, filter, "");
  if (!stmt) return fail(std::move(stmt.error()));
  // Rows whose columns have the wrong types are skipped inside the walk, so a bad row never fails
  // the query; only SQLite errors do.
  return for_each_row(*stmt, [&walk](const Statement& row) { walk.add_row(row); });
}

}  // namespace

Result<std::int64_t> longest_core_work_streak(Connection& conn, std::int64_t start_ms,
                                              std::int64_t end_ms,
                                              const std::optional<LiveCoreSpan>& live,
                                              const MetricScope& scope) {
  WindowMetricWalk walk(start_ms, end_ms);
  if (auto walked = walk_rows(conn, start_ms, end_ms, scope, walk); !walked) {
    return fail(std::move(walked.error()));
  }
  // The live span is added after every stored row, so it can only extend or start the last run.
  if (live) walk.add_live_core(*live);
  return walk.streak();
}

std::string_view classify_day_type(std::int64_t active_seconds, const SecondsByName& categories) {
  const std::int64_t core = core_of(categories);
  const std::int64_t ai = ai_of(categories);
  const std::int64_t research = research_of(categories);
  const std::int64_t communication = communication_of(categories);
  const std::int64_t leisure = leisure_of(categories);
  const std::int64_t gaming = gaming_of(categories);
  // The checks run in this order and the first match wins: 20000 active seconds with 14400 core
  // seconds is Hard Work even when leisure and communication exceed 4 h.
  if (active_seconds <= 0) return day_types::kOther;
  if (active_seconds < kOfflineBelow) return day_types::kOfflineDay;
  if (core > kHardWorkAbove) return day_types::kHardWork;
  if (saturating_add(research, ai) > kLightDayAbove) return day_types::kLightDay;
  if (saturating_add(leisure, communication) > kOnlineDayAbove) return day_types::kOnlineDay;
  if (core <= kLazyCoreAtMost && saturating_add(gaming, leisure) > kLazyLeisureAbove) {
    return day_types::kLazyWork;
  }
  // Gaming is not among these, so any amount of it leaves Zen Master possible; 7500 active seconds
  // with 5000 core, 2000 research and nothing else passes every earlier check and is Zen Master.
  const std::int64_t others[] = {ai, research, communication, leisure};
  const bool any_other =
      std::any_of(std::begin(others), std::end(others), [](std::int64_t v) { return v > 0; });
  const bool others_moderate = std::all_of(
      std::begin(others), std::end(others),
      [](std::int64_t v) { return v <= 0 || (v >= kZenOtherFrom && v <= kZenOtherTo); });
  if (core >= kZenCoreFrom && core <= kZenCoreTo && any_other && others_moderate) {
    return day_types::kZenMaster;
  }
  return day_types::kOther;
}

double compute_productive_percentage(std::int64_t active_seconds, const SecondsByName& categories) {
  if (active_seconds < 1) return 0.0;
  const std::int64_t productive =
      saturating_add(saturating_add(core_of(categories), ai_of(categories)),
                     saturating_add(research_of(categories), communication_of(categories)));
  // 3000 productive of 4000 active seconds gives 75; the cap holds the result at 100 when the
  // productive categories sum to more than active_seconds, as 5000 of 4000 would give 125.
  const double percentage =
      std::round(static_cast<double>(productive) / static_cast<double>(active_seconds) * 100.0);
  return std::min(percentage, 100.0);
}

Result<ContextSwitches> count_context_switches(Connection& conn, std::int64_t start_ms,
                                               std::int64_t end_ms, std::int64_t active_seconds,
                                               const std::optional<LivePiece>& live,
                                               const MetricScope& scope) {
  WindowMetricWalk walk(start_ms, end_ms);
  if (auto walked = walk_rows(conn, start_ms, end_ms, scope, walk); !walked) {
    return fail(std::move(walked.error()));
  }
  // The device name goes along so a live piece from another device is dropped, not joined.
  if (live) walk.add_live_piece(*live, scope.device_name);
  return walk.switches(active_seconds);
}

Result<WindowMetrics> window_metrics(Connection& conn, std::int64_t start_ms, std::int64_t end_ms,
                                     std::int64_t active_seconds,
                                     const std::optional<LiveCoreSpan>& live_core,
                                     const std::optional<LivePiece>& live_piece,
                                     const MetricScope& scope) {
  WindowMetricWalk walk(start_ms, end_ms);
  if (auto walked = walk_rows(conn, start_ms, end_ms, scope, walk); !walked) {
    return fail(std::move(walked.error()));
  }
  // The live core span feeds only the streak and the live piece only the blocks, so the order of
  // these two calls changes neither result.
  if (live_core) walk.add_live_core(*live_core);
  if (live_piece) walk.add_live_piece(*live_piece, scope.device_name);
  return WindowMetrics{walk.streak(), walk.switches(active_seconds)};
}

std::string top_entry_by_seconds(const SecondsByName& totals) {
  const std::pair<const std::string, std::int64_t>* best = nullptr;
  // Unordered-map iteration order is unspecified, so the tie-break on the name is what keeps the
  // result the same from run to run.
  for (const auto& entry : totals) {
    if (best == nullptr || entry.second > best->second ||
        (entry.second == best->second && entry.first < best->first)) {
      best = &entry;
    }
  }
  return best != nullptr ? best->first : std::string(category::kResearchReading);
}

}  // namespace quorlane::db
