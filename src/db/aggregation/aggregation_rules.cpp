/*
 * Rules that turn stored activity rows into seconds counted inside a time window [lo, hi] in
 * milliseconds. The shared clip keeps a row's recorded seconds when the row lies wholly inside the
 * window, and counts the clipped milliseconds divided by 1000 when the window cuts it.
 * counted_seconds, dashboard_counted_seconds and counted_live_seconds differ in how they treat
 * zero or negative counts and short live spans. WindowTotals::add sums those counts by idle state,
 * category, app and website. prepare_window_query selects the rows that overlap a window, and
 * longest_row_span gives the bound that lets it narrow the search by start time.
 */
#include "db/aggregation/aggregation_rules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "common/text.hpp"
#include "db/intervals/row_span.hpp"
#include "db/sqlite/row_reader.hpp"
#include "tracker/parser/categories.hpp"
#include "tracker/parser/process_names.hpp"

namespace quorlane::db {
namespace {

using tracker::parser::website::kBrowserNavigation;
using tracker::parser::website::kOtherWebsites;

// Clipping shared by every counting rule; `seconds` is the raw count, possibly 0 or less.
std::optional<CountedSpan> clip(std::int64_t start_time, std::int64_t end,
                                std::int64_t inside_seconds, std::int64_t lo, std::int64_t hi) {
  // With start 1000, end 11000, recorded 10 s and a window of 5000 to 20000, the span is 11000 −
  // 5000 = 6000, and the row is cut, so it counts 6 s. With lo 0 the row is inside and counts its
  // recorded 10 s whatever its span. Integer division drops a clipped part under one second to 0.
  const std::int64_t s = std::max(start_time, lo);
  const std::int64_t e = std::min(end, hi);
  const std::int64_t span = saturating_sub(e, s);
  // A row that only touches the window at an edge, or that ends before it starts, counts nothing.
  if (span <= 0) return std::nullopt;
  const bool inside = start_time >= lo && end <= hi;
  return CountedSpan{s, e, inside ? inside_seconds : span / 1000};
}

}  // namespace

std::optional<AggregationRow> read_aggregation_row(const Statement& stmt) {
  RowReader r(stmt);
  AggregationRow row{r.i64(0),           r.i64(1),  r.i64(2),     r.text(3),
                     r.optional_text(4), r.text(5), r.i32(6) == 1};
  // One column failing to read discards the whole row; only a stored 1 marks a row idle.
  if (!r.ok()) return std::nullopt;
  return row;
}

std::int64_t corrected_end(std::int64_t start_time, std::int64_t end_time,
                           std::int64_t duration_seconds) {
  // A recorded duration more than 5 s shorter than the span moves the end to start plus that
  // duration. Start 0, end 60000, duration 50: 55 < 60, so the end becomes 50000. With a duration
  // of 56: 61 is not below 60, and 60000 stays. A duration of 0 or less keeps end_time.
  const std::int64_t span_seconds = saturating_sub(end_time, start_time) / 1000;
  if (duration_seconds > 0 && saturating_add(duration_seconds, 5) < span_seconds) {
    return saturating_add(start_time, saturating_mul(duration_seconds, 1000));
  }
  return end_time;
}

std::optional<CountedSpan> counted_seconds(std::int64_t start_time, std::int64_t end,
                                           std::int64_t duration_seconds, std::int64_t lo,
                                           std::int64_t hi) {
  auto counted = clip(start_time, end, duration_seconds, lo, hi);
  // Drops spans that count zero or fewer seconds: a cut part under 1000 ms, or an inside row whose
  // recorded duration is 0 or less.
  if (counted && counted->seconds <= 0) return std::nullopt;
  return counted;
}

std::optional<CountedSpan> dashboard_counted_seconds(std::int64_t start_time, std::int64_t end,
                                                     std::int64_t duration_seconds, std::int64_t lo,
                                                     std::int64_t hi) {
  auto counted = clip(start_time, end, duration_seconds, lo, hi);
  // The span is kept even at 0 s, and a negative recorded duration is raised to 0.
  if (counted) counted->seconds = std::max<std::int64_t>(counted->seconds, 0);
  return counted;
}

std::optional<CountedSpan> counted_live_seconds(std::int64_t live_start_ms,
                                                std::int64_t live_seconds, std::int64_t now_ms,
                                                std::int64_t lo, std::int64_t hi) {
  // A live session with no seconds, one whose current time has not passed lo, or one starting at
  // or after hi cannot overlap the window.
  if (live_seconds <= 0 || now_ms <= lo || live_start_ms >= hi) return std::nullopt;
  const std::int64_t end = corrected_end(live_start_ms, now_ms, live_seconds);
  auto counted = clip(live_start_ms, end, live_seconds, lo, hi);
  if (!counted) return std::nullopt;
  const bool inside = live_start_ms >= lo && end <= hi;
  // A window that cuts the live span must overlap it by a full second. A span wholly inside counts
  // live_seconds and stays however short.
  if (!inside && counted->end_ms - counted->start_ms < 1000) return std::nullopt;
  return counted;
}

std::optional<std::string> website_key(std::string_view app_name,
                                       const std::optional<std::string>& site_domain) {
  // A domain of only white space counts as none. The browser-navigation domain and a browser app
  // without a domain both go under kOtherWebsites; other apps without a domain are not websites.
  if (site_domain && !text::trim(*site_domain).empty()) {
    if (*site_domain == kBrowserNavigation) return std::string(kOtherWebsites);
    return site_domain;
  }
  if (tracker::parser::is_browser_app_name(app_name)) return std::string(kOtherWebsites);
  return std::nullopt;
}

double share_percentage(std::int64_t part, std::int64_t whole) {
  if (whole <= 0) return 0.0;
  // The result is rounded to one decimal: part 1 of 3 gives 333.33, rounded to 333, then 33.3.
  const double scaled = static_cast<double>(part) / static_cast<double>(whole) * 100.0 * 10.0;
  return std::round(scaled) / 10.0;
}

DayWindow local_day_window(std::chrono::year_month_day date) {
  // The window runs from the earliest instant of local midnight to the last millisecond of the
  // latest 23:59:59, so an hour repeated at a clock change falls inside. A time that does not
  // occur leaves that end at DayWindow's default.
  const LocalOccurrences first = occurrences_of_local_time(date, LocalTimeOfDay{0, 0, 0});
  const LocalOccurrences last = occurrences_of_local_time(date, LocalTimeOfDay{23, 59, 59});
  DayWindow window;
  if (first.earliest) window.lo = *first.earliest * 1000;
  if (last.latest) window.hi = *last.latest * 1000 + 999;
  return window;
}

std::string local_date_text(std::int64_t instant_ms) {
  return format_date(local_date_of(instant_ms));
}

std::string local_date_text(std::chrono::year_month_day date) { return format_date(date); }

void WindowTotals::add(const AggregationRow& row, std::int64_t counted) {
  // Category, app and website totals hold active time only. session_count grows by one for each
  // active row, even when counted is 0.
  if (row.is_idle) {
    idle_seconds = saturating_add(idle_seconds, counted);
    return;
  }
  active_seconds = saturating_add(active_seconds, counted);
  auto& category = categories[row.category];
  category = saturating_add(category, counted);
  AppTotals& app = apps[row.app_name];
  app.total_seconds = saturating_add(app.total_seconds, counted);
  app.session_count += 1;
  auto& app_category = app.categories[row.category];
  app_category = saturating_add(app_category, counted);
  if (auto key = website_key(row.app_name, row.site_domain)) {
    auto& site = websites[std::move(*key)];
    site = saturating_add(site, counted);
  }
}

Result<Statement> prepare_window_query(Connection& conn, std::string_view columns,
                                       const WindowFilter& filter, std::string_view order_by) {
  // Unary plus keeps SQLite from choosing the is_idle or device index, which would walk every
  // row of the table; the window is found through the start or end time index instead.
  std::optional<std::int64_t> span = filter.longest_row_span;
  // An explicit span wins; known_longest_row_span is asked only when use_known_span is set. Each
  // row that overlaps the window starts at or after lo minus the longest span: with lo 10000000
  // and span 3600000, the query asks for start_time >= 6400000.
  if (!span && filter.use_known_span) span = known_longest_row_span(conn);
  std::string sql = "SELECT ";
  sql += columns;
  sql += span ? " FROM activity_intervals WHERE +end_time > ?1 AND start_time < ?2 AND "
                "start_time >= ?4"
              : " FROM activity_intervals WHERE end_time > ?1 AND +start_time < ?2";
  if (filter.active_only) sql += " AND +is_idle = 0";
  if (filter.device_name) sql += " AND +device_name = ?3";
  if (filter.in_start_order) {
    // The unary plus here follows the same choice of index as the WHERE clause for each query
    // form.
    sql += span ? " ORDER BY start_time ASC, id ASC" : " ORDER BY +start_time ASC, id ASC";
  }
  if (!order_by.empty()) {
    sql += ' ';
    sql += order_by;
  }
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt;
  stmt->bind(1, filter.lo).bind(2, filter.hi);
  // ?3 and ?4 are bound under the same conditions that put them into the SQL.
  if (filter.device_name) stmt->bind(3, std::string_view(*filter.device_name));
  if (span) stmt->bind(4, saturating_sub(filter.lo, *span));
  return stmt;
}

// This looks only at rows whose id is at least from_id. No matching rows give NULL, which becomes
// 0, and a negative maximum also becomes 0. A failed prepare or step gives nullopt.
std::optional<std::int64_t> longest_row_span(Connection& conn, std::int64_t from_id) {
  auto stmt =
      conn.prepare("SELECT MAX(end_time - start_time) FROM activity_intervals WHERE id >= ?1");
  if (!stmt) return std::nullopt;
  stmt->bind(1, from_id);
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  switch (stmt->column_type(0)) {
    case SQLITE_NULL:
      return 0;
    case SQLITE_INTEGER:
      return std::max<std::int64_t>(stmt->column_int64(0), 0);
    default:
      // A difference beyond the 64-bit range comes back as a real: no bound helps then.
      return stmt->column_double(0) > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
  }
}

}  // namespace quorlane::db
