#include "reports/dashboard.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "common/saturating.hpp"
#include "common/time_units.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "db/database.hpp"
#include "db/sqlite/row_reader.hpp"
#include "reports/hourly_split.hpp"
#include "reports/live_interval.hpp"
#include "reports/report_lists.hpp"
#include "tracker/parser/categories.hpp"

namespace quorlane::reports {
namespace {

constexpr std::size_t kListedApps = 15;

Result<DashboardRows> scan_rows(db::Connection& conn, const db::WindowFilter& filter) {
  DashboardRows scan(filter.lo, filter.hi);
  HourlySplitter splitter{scan.hours};
  // The streak and switch walk needs the rows in start order; the totals take any order.
  db::WindowFilter ordered = filter;
  ordered.in_start_order = true;
  auto stmt = db::prepare_window_query(conn, db::kAggregationColumns, ordered, "");
  if (!stmt) return fail(stmt.error());
  auto walked = db::for_each_row(*stmt, [&](const db::Statement& s) {
    scan.walk.add_row(s);
    const auto row = db::read_aggregation_row(s);
    if (!row) return;
    const std::int64_t end =
        db::corrected_end(row->start_time, row->end_time, row->duration_seconds);
    const auto counted = db::dashboard_counted_seconds(row->start_time, end, row->duration_seconds,
                                                       filter.lo, filter.hi);
    if (!counted) return;
    scan.totals.add(*row, counted->seconds);
    splitter.split(counted->start_ms, counted->end_ms, counted->seconds, row->is_idle,
                   row->category);
    scan.sessions += 1;
  });
  if (!walked) return fail(std::move(walked.error()));
  return scan;
}

Result<DashboardRows> read_rows(db::Connection& conn, const db::WindowFilter& filter,
                                DashboardMemo* memo) {
  const auto read = [&](db::Connection& held) { return scan_rows(held, filter); };
  if (memo != nullptr) {
    const std::string question = std::to_string(filter.lo) + "|" + std::to_string(filter.hi) + "|" +
                                 (filter.device_name ? "=" + *filter.device_name : "");
    return memo->get(conn, question, read);
  }
  return read(conn);
}

void add_live(const std::optional<LiveInterval>& live, std::int64_t now,
              const db::WindowFilter& filter, DashboardRows& scan) {
  if (!live || (filter.device_name && live->interval.device_name != *filter.device_name)) return;
  scan.walk.add_live_piece(live_piece(*live, now), filter.device_name);
  const auto counted =
      db::counted_live_seconds(live->live_start_ms, live->live_seconds, now, filter.lo, filter.hi);
  if (!counted) return;
  add_live_share(scan.totals, *live, counted->seconds, LiveSiteRule::kWebsiteKey);
  if (!live->already_stored) scan.sessions += 1;
  HourlySplitter(scan.hours)
      .split(counted->start_ms, counted->end_ms, counted->seconds, false, live->interval.category);
  if (live->interval.category == tracker::parser::category::kCoreWork) {
    scan.walk.add_live_core(db::LiveCoreSpan{counted->start_ms, counted->end_ms});
  }
}

std::vector<AppStat> app_stats(db::WindowTotals& totals) {
  std::vector<AppStat> list;
  list.reserve(totals.apps.size());
  while (auto stat = next_app_stat(totals.apps, totals.active_seconds)) {
    list.push_back(std::move(*stat));
  }
  sort_by_seconds(list);
  if (list.size() > kListedApps) list.resize(kListedApps);
  return list;
}

std::int64_t round_saturating(double v) {
  const double r = std::round(v);
  if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// No hour shows more than 3600 s: idle time gives way first, then active time, whose categories
// are scaled down to the new active seconds.
void cap_hour(HourlyStat& hour) {
  const std::int64_t sum = saturating_add(hour.active_seconds, hour.idle_seconds);
  if (sum <= kSecondsPerHour) return;
  const std::int64_t excess = sum - kSecondsPerHour;
  if (hour.idle_seconds >= excess) {
    hour.idle_seconds -= excess;
    return;
  }
  hour.active_seconds -= excess - hour.idle_seconds;
  hour.idle_seconds = 0;
  std::int64_t category_sum = 0;
  for (const auto& [name, seconds] : hour.categories) {
    category_sum = saturating_add(category_sum, seconds);
  }
  if (category_sum <= 0 || category_sum <= hour.active_seconds) return;
  const double factor =
      static_cast<double>(hour.active_seconds) / static_cast<double>(category_sum);
  for (auto& [name, seconds] : hour.categories) {
    seconds = round_saturating(static_cast<double>(seconds) * factor);
  }
}

}  // namespace

Result<DashboardSummary> build_dashboard_summary(db::Database& db, std::int64_t start_ms,
                                                 std::int64_t end_ms,
                                                 const std::optional<std::string>& device,
                                                 DashboardMemo* memo) {
  db::WindowFilter filter;
  filter.lo = start_ms;
  filter.hi = end_ms;
  filter.device_name = device;
  std::int64_t now = 0;
  std::optional<LiveInterval> live;
  Result<DashboardRows> read = fail(std::string());
  {
    auto moment = read_moment(db, /*uncapped=*/false);
    now = moment.now_ms;
    live = std::move(moment.live);
    read = read_rows(*moment.conn, filter, memo);
  }
  if (!read) return fail(std::move(read.error()));
  DashboardRows& scan = *read;
  add_live(live, now, filter, scan);

  DashboardSummary summary;
  db::WindowTotals& totals = scan.totals;
  summary.total_active_seconds = totals.active_seconds;
  summary.total_idle_seconds = totals.idle_seconds;
  summary.top_categories =
      category_stats(totals.categories, totals.active_seconds, totals.idle_seconds);
  summary.top_websites = website_stats(totals.websites, kDashboardWebsites);
  summary.productive_percentage =
      db::compute_productive_percentage(totals.active_seconds, totals.categories);
  summary.top_apps = app_stats(totals);
  for (auto& hour : scan.hours) cap_hour(hour);
  summary.hourly = std::move(scan.hours);
  summary.total_sessions = scan.sessions;
  summary.longest_core_work_streak_seconds = scan.walk.streak();
  const auto switches = scan.walk.switches(totals.active_seconds);
  summary.context_switches_count = switches.count;
  summary.context_switching_rate = switches.rate_per_hour;
  return summary;
}

void serialize_dashboard_summary(json::Writer& w, const DashboardSummary& s) {
  w.begin_object()
      .member("total_active_seconds", s.total_active_seconds)
      .member("total_idle_seconds", s.total_idle_seconds)
      .member("productive_percentage", s.productive_percentage)
      .member("longest_core_work_streak_seconds", s.longest_core_work_streak_seconds)
      .member("context_switches_count", s.context_switches_count)
      .member("context_switching_rate", s.context_switching_rate);
  serialize_top_apps(w, s.top_apps);
  serialize_top_categories(w, s.top_categories);
  serialize_top_websites(w, s.top_websites);
  serialize_hourly(w, s.hourly);
  w.member("total_sessions", s.total_sessions).end_object();
}

}  // namespace quorlane::reports
