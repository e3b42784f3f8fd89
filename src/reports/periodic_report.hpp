#pragma once
// The week and month reports: one entry per requested day plus a summary of the whole range in
// the dashboard's shape (without hours). Days before today come from the daily caches, today from
// its stored rows and the open interval's live part, later days are empty.
// Thread: any command thread. Locks: takes the open-interval snapshot (its cells one at a time)
// first, then holds `conn` for the rest of the call, cache rebuilds included.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/json_writer.hpp"
#include "common/result.hpp"
#include "reports/dashboard.hpp"
#include "reports/report_records.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::reports {

// One requested day, as the page sends it.
struct DayRange {
  std::string date_str;   // local date "%Y-%m-%d"; decides past, today or later by text order
  std::string day_label;  // the page's label, echoed back
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;

  bool operator==(const DayRange&) const = default;
};

// The figures of one requested day.
struct DailyStat {
  std::string date_str;
  std::string day_label;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::int64_t active_seconds = 0;
  std::int64_t idle_seconds = 0;
  std::optional<std::string> top_app;
  SecondsMap categories;  // active seconds per category
  std::int64_t longest_core_work_streak_seconds = 0;
  std::int64_t context_switches_count = 0;
  double context_switching_rate = 0.0;

  bool operator==(const DailyStat&) const = default;
};

struct PeriodicReport {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  DashboardSummary summary;            // its hourly list stays empty
  std::vector<DailyStat> daily_stats;  // one per requested day, in request order
  std::int64_t daily_average_active_seconds = 0;
  std::optional<std::string> peak_day_label;
  std::int64_t peak_day_active_seconds = 0;
};

// The report of `days`; [start_ms, end_ms) only bounds the range's context switches. A past day
// without a summary row is rebuilt into the caches when its date is a real date and its window is
// that date's own local day; any other past day is computed from its rows without being cached.
// The error is SQLite's text when a query cannot be prepared or fails while running, a day's
// rebuild included. REQUIRES: `conn` not held by the caller.
[[nodiscard]] Result<PeriodicReport> build_periodic_report(db::Database& db, std::int64_t start_ms,
                                                           std::int64_t end_ms,
                                                           std::span<const DayRange> days);

// Writes the report as one JSON object, members in field order, the summary by
// serialize_dashboard_summary.
void serialize_periodic_report(json::Writer& w, const PeriodicReport& report);

}  // namespace quorlane::reports
