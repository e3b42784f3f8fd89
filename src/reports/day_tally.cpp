/*
 * Counts one window's stored rows and live part for the long-range reports, adds the cached
 * applications and websites of earlier days, and picks the leading application. tally_day prepares
 * one window query bounded only by [lo, hi). It adds the counted seconds of each readable row to
 * the totals, then adds the live part clipped to the same window. It runs on the caller's
 * connection, which the caller must already hold locked.
 */
#include "reports/day_tally.hpp"

#include <utility>

#include "db/sqlite/row_reader.hpp"
#include "reports/report_lists.hpp"
#include "tracker/parser/categories.hpp"

namespace quorlane::reports {

Result<DayTally> tally_day(db::Connection& conn, std::int64_t lo, std::int64_t hi,
                           const std::optional<LiveInterval>& live, std::int64_t now_ms) {
  DayTally tally;
  db::WindowFilter filter;
  filter.lo = lo;
  filter.hi = hi;
  auto stmt = db::prepare_window_query(conn, db::kAggregationColumns, filter, "");
  if (!stmt) return fail(std::move(stmt.error()));
  // A row that fails to read is skipped. Each row's end goes through corrected_end with its stored
  // duration before its overlap with [lo, hi) is counted, and a row the rules give no count adds
  // nothing.
  auto walked = db::for_each_row(*stmt, [&](const db::Statement& s) {
    const auto row = db::read_aggregation_row(s);
    if (!row) return;
    const std::int64_t end =
        db::corrected_end(row->start_time, row->end_time, row->duration_seconds);
    const auto counted = db::counted_seconds(row->start_time, end, row->duration_seconds, lo, hi);
    if (counted) tally.totals.add(*row, counted->seconds);
  });
  // A failure while stepping discards the partial tally, so a report never shows half the rows.
  if (!walked) return fail(std::move(walked.error()));
  // Without an open interval, or when its live part falls outside the window, the tally is the
  // stored rows alone.
  if (!live) return tally;
  const auto counted =
      db::counted_live_seconds(live->live_start_ms, live->live_seconds, now_ms, lo, hi);
  if (!counted) return tally;
  add_live_share(tally.totals, *live, counted->seconds, LiveSiteRule::kDomainOnly);
  // Only a Core Work live part is kept as live_core, its counted span in ms, for the streak
  // computation the caller runs next.
  if (live->interval.category == tracker::parser::category::kCoreWork) {
    tally.live_core = db::LiveCoreSpan{counted->start_ms, counted->end_ms};
  }
  return tally;
}

Result<void> add_cached_apps_and_sites(db::Connection& conn, const db::CachedDaySelection& days,
                                       RangeApps& apps, SecondsMap& sites) {
  auto cached_apps = db::read_cached_app_totals(conn, days);
  if (!cached_apps) return fail(std::move(cached_apps.error()));
  for (const auto& app : *cached_apps) {
    merge_range_app(apps, app.app_name, app.category, app.total_seconds, app.session_count);
  }
  auto cached_sites = db::read_cached_site_totals(conn, days);
  if (!cached_sites) return fail(std::move(cached_sites.error()));
  for (const auto& [domain, seconds] : *cached_sites) add_seconds(sites, domain, seconds);
  return {};
}

std::optional<std::string> top_app(const db::WindowTotals& totals) {
  const std::string* best = nullptr;
  std::int64_t best_seconds = 0;
  for (const auto& [name, app] : totals.apps) {
    // Strict greater keeps the first application met among equals, and starting from zero means an
    // application with no positive seconds never wins.
    if (app.total_seconds > best_seconds) {
      best = &name;
      best_seconds = app.total_seconds;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

}  // namespace quorlane::reports
