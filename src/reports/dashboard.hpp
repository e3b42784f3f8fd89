#pragma once
// The dashboard summary of a time window, for one device or all: totals, productive share, focus
// streak, context switches, the top applications, categories and websites, the 24 local hours
// and the number of counted intervals, from the stored rows plus the open interval's live part.
// Thread: any command thread. Locks: the rows and the open interval are read at one moment (see
// `read_moment` in reports/live_interval.hpp): `event_lock` for the open-interval snapshot, then
// `conn` for the row scan (one query feeds the totals, the streak and the switches), then the
// memo's when one is given.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json_writer.hpp"
#include "common/result.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/window_metric_walk.hpp"
#include "reports/report_records.hpp"
#include "reports/store_memo.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::reports {

struct DashboardSummary {
  std::int64_t total_active_seconds = 0;  // live part included
  std::int64_t total_idle_seconds = 0;
  double productive_percentage = 0.0;  // whole number, 0..100
  std::int64_t longest_core_work_streak_seconds = 0;
  std::int64_t context_switches_count = 0;
  double context_switching_rate = 0.0;       // switches per active hour, one decimal
  std::vector<AppStat> top_apps;             // at most 15, most seconds first
  std::vector<CategoryStat> top_categories;  // every category, then "Idle"
  std::vector<WebsiteStat> top_websites;     // at most 14, then "Other Websites"
  std::vector<HourlyStat> hourly;            // 24 local hours in order (empty in periodic reports)
  std::int64_t total_sessions = 0;           // rows overlapping the window, plus a new live part

  bool operator==(const DashboardSummary&) const = default;
};

// What the scan of a window's stored rows gathers before the live part and the lists.
struct DashboardRows {
  DashboardRows(std::int64_t lo, std::int64_t hi) : walk(lo, hi) {}

  db::WindowTotals totals;
  std::vector<HourlyStat> hours = empty_hours();
  std::int64_t sessions = 0;
  db::WindowMetricWalk walk;
};
// Keeps the scan of the window last asked for while the store is unchanged (see store_memo.hpp).
using DashboardMemo = StoreMemo<DashboardRows>;

// The summary of [start_ms, end_ms) for `device` (every device when none; compared byte for byte
// with device_name). A window that ends before it starts, or holds nothing, gives zero totals,
// empty lists and 24 empty hours. Unreadable rows are skipped. With a memo, the stored rows are
// read only when it holds no scan of this window at the store's present version. The error is
// SQLite's text when the row query cannot be prepared or fails while running.
// REQUIRES: `conn` not held by the caller.
[[nodiscard]] Result<DashboardSummary> build_dashboard_summary(
    db::Database& db, std::int64_t start_ms, std::int64_t end_ms,
    const std::optional<std::string>& device, DashboardMemo* memo = nullptr);

// Writes the summary as one JSON object, members in field order.
void serialize_dashboard_summary(json::Writer& w, const DashboardSummary& summary);

}  // namespace quorlane::reports
