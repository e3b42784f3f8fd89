/*
 * Summarises one local day into the cache tables, and builds every day the missing-day list names.
 * `rebuild_daily_cache` first reads the window's totals; a window with no seconds is either
 * written as a day of zeros or deleted, and any other window gets metrics from `window_metrics`,
 * then its summary, application, website and start-hour rows, in that order. A read failure
 * deletes every cached row of the day, while failed writes are dropped and the next write still
 * runs. `fill_missing_daily_caches` holds the lock from listing the days to the last build, and
 * looks up the row-span bound once for all of them.
 */
#include "db/daily/daily_cache.hpp"

#include <string>
#include <vector>

#include "common/json_writer.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/daily/day_hour_cache.hpp"
#include "db/intervals/row_span.hpp"
#include "db/sqlite/row_reader.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

// The error is SQLite's text when the rows cannot all be read.
Result<WindowTotals> read_window_totals(Connection& conn, std::int64_t start_ms,
                                        std::int64_t end_ms,
                                        std::optional<std::int64_t> longest_row_span) {
  WindowTotals totals;
  WindowFilter filter;
  filter.lo = start_ms;
  filter.hi = end_ms;
  filter.longest_row_span = longest_row_span;
  auto stmt = prepare_window_query(conn, kAggregationColumns, filter, "");
  if (!stmt) return fail(std::move(stmt.error()));
  // Rows that `read_aggregation_row` rejects are skipped, and each kept row adds only the seconds
  // that `counted_seconds` grants it within [start_ms, end_ms), or nothing when that answers none.
  auto walked = for_each_row(*stmt, [&](const Statement& s) {
    const auto row = read_aggregation_row(s);
    if (!row) return;
    const std::int64_t end = corrected_end(row->start_time, row->end_time, row->duration_seconds);
    if (auto counted =
            counted_seconds(row->start_time, end, row->duration_seconds, start_ms, end_ms)) {
      totals.add(*row, counted->seconds);
    }
  });
  if (!walked) return fail(std::move(walked.error()));
  return totals;
}

// Whether any row starts within [start_ms, end_ms]: such a day is listed by the fill, so it is
// never recorded as empty.
bool any_row_starts_in(Connection& conn, std::int64_t start_ms, std::int64_t end_ms) {
  auto stmt = conn.prepare(
      "SELECT 1 FROM activity_intervals WHERE start_time >= ?1 AND start_time <= ?2 LIMIT 1");
  // A failed prepare or step answers true, so in doubt the day is deleted and listed again instead
  // of being recorded as empty.
  if (!stmt) return true;
  stmt->bind(1, start_ms).bind(2, end_ms);
  const auto row = stmt->step();
  return !row || *row;
}

// Picks the application with the most total seconds, and on a tie the smaller name: "Alpha" and
// "Beta" at 600 s each give "Alpha". It answers none when there are no applications.
std::optional<std::string> top_app_of(const WindowTotals& totals) {
  const std::pair<const std::string, AppTotals>* best = nullptr;
  for (const auto& app : totals.apps) {
    if (best == nullptr || app.second.total_seconds > best->second.total_seconds ||
        (app.second.total_seconds == best->second.total_seconds && app.first < best->first)) {
      best = &app;
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->first;
}

// One JSON object from category name to seconds, with members in the container's iteration order.
std::string categories_json(const SecondsByName& categories) {
  std::string out;
  json::Writer writer(out);
  writer.begin_object();
  for (const auto& [name, seconds] : categories) writer.member(name, seconds);
  writer.end_object();
  return out;
}

// Figures the summary row stores beside the totals; for an empty day, streak and switches keep
// these zero defaults.
struct DayMetrics {
  std::int64_t streak = 0;
  std::string_view day_type;
  double focus_score = 0.0;
  ContextSwitches switches;
};

// The categories text is a temporary that lives until `run_statement` returns, which is all the
// `string_view` passed to it needs.
void write_summary(Connection& conn, std::string_view date_str, std::int64_t start_ms,
                   std::int64_t end_ms, const WindowTotals& totals, const DayMetrics& metrics) {
  constexpr std::string_view kInsert =
      "INSERT OR REPLACE INTO daily_summary_cache (date_str, start_ms, end_ms, active_seconds, "
      "idle_seconds, top_app, categories_json, longest_core_streak_seconds, day_type, "
      "focus_score, context_switches_count, context_switching_rate) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
  (void)run_statement(conn, kInsert, date_str, start_ms, end_ms, totals.active_seconds,
                      totals.idle_seconds, top_app_of(totals),
                      std::string_view(categories_json(totals.categories)), metrics.streak,
                      metrics.day_type, metrics.focus_score, metrics.switches.count,
                      metrics.switches.rate_per_hour);
}

void write_apps(Connection& conn, std::string_view date_str, const WindowTotals& totals) {
  constexpr std::string_view kInsert =
      "INSERT OR REPLACE INTO daily_app_cache (date_str, app_name, category, total_seconds, "
      "session_count) VALUES (?1, ?2, ?3, ?4, ?5)";
  (void)run_statement(conn, kDeleteApps, date_str);
  for (const auto& [app_name, app] : totals.apps) {
    (void)run_statement(conn, kInsert, date_str, std::string_view(app_name),
                        std::string_view(top_entry_by_seconds(app.categories)), app.total_seconds,
                        app.session_count);
  }
}

void write_websites(Connection& conn, std::string_view date_str, const WindowTotals& totals) {
  constexpr std::string_view kInsert =
      "INSERT OR REPLACE INTO daily_web_cache (date_str, domain, total_seconds) "
      "VALUES (?1, ?2, ?3)";
  (void)run_statement(conn, kDeleteWebsites, date_str);
  for (const auto& [domain, seconds] : totals.websites) {
    (void)run_statement(conn, kInsert, date_str, std::string_view(domain), seconds);
  }
}

// A day without rows: a summary row of zeros (what the caches' format step drops), so that
// reports over it need not look for its rows again.
void write_empty_day(Connection& conn, std::string_view date_str, std::int64_t start_ms,
                     std::int64_t end_ms) {
  const WindowTotals none;
  DayMetrics metrics;
  // Day type and focus score come from the same functions at zero activity, so an empty day
  // matches what a day with no seconds would be classified as.
  metrics.day_type = classify_day_type(0, none.categories);
  metrics.focus_score = compute_productive_percentage(0, none.categories);
  (void)run_statement(conn, kDeleteApps, date_str);
  (void)run_statement(conn, kDeleteWebsites, date_str);
  write_summary(conn, date_str, start_ms, end_ms, none, metrics);
  // A failure in the start-hour rows deletes the whole day, summary included.
  if (!write_start_hours(conn, date_str, start_ms, end_ms)) delete_cached_day(conn, date_str);
}

}  // namespace

Result<void> rebuild_daily_cache(Connection& conn, std::string_view date_str, std::int64_t start_ms,
                                 std::int64_t end_ms,
                                 std::optional<std::int64_t> longest_row_span) {
  const auto read = read_window_totals(conn, start_ms, end_ms, longest_row_span);
  if (!read) {
    // Failing to read the totals leaves no stale figures: the day's rows go, and the error is
    // returned.
    delete_cached_day(conn, date_str);
    return fail(read.error());
  }
  const WindowTotals& totals = *read;
  if (totals.active_seconds == 0 && totals.idle_seconds == 0) {
    // Rows start in the window but count no seconds, so the day is deleted rather than marked
    // empty; a zero row here would hide those rows.
    if (any_row_starts_in(conn, start_ms, end_ms)) {
      delete_cached_day(conn, date_str);
    } else {
      write_empty_day(conn, date_str, start_ms, end_ms);
    }
    return {};
  }
  MetricScope scope;
  scope.longest_row_span = longest_row_span;
  // The window's active seconds are passed in so the metrics need not sum them again.
  const auto walked = window_metrics(conn, start_ms, end_ms, totals.active_seconds, std::nullopt,
                                     std::nullopt, scope);
  if (!walked) {
    delete_cached_day(conn, date_str);
    return fail(walked.error());
  }
  DayMetrics metrics;
  metrics.streak = walked->streak;
  metrics.day_type = classify_day_type(totals.active_seconds, totals.categories);
  metrics.focus_score = compute_productive_percentage(totals.active_seconds, totals.categories);
  metrics.switches = walked->switches;
  write_summary(conn, date_str, start_ms, end_ms, totals, metrics);
  write_apps(conn, date_str, totals);
  write_websites(conn, date_str, totals);
  // Start hours are written last, and their failure undoes the day's rows in every table.
  if (!write_start_hours(conn, date_str, start_ms, end_ms)) delete_cached_day(conn, date_str);
  return {};
}

void build_missing_day(Connection& conn, const MissingDay& day,
                       std::optional<std::int64_t> longest_row_span) {
  // A day that cannot be read now loses its rows and is listed again by the next fill.
  (void)rebuild_daily_cache(conn, day.date, day.start_ms, day.end_ms, longest_row_span);
}

Result<void> fill_missing_daily_caches(Guarded<Connection>& conn, const Clock& clock) {
  auto locked = conn.lock();
  const auto days = list_missing_days(*locked, clock);
  if (!days) return fail(days.error());
  // With nothing to build, the row-span bound is never read.
  if (days->empty()) return {};
  // Read once and reused for every day, so each window query seeks with the same bound.
  const auto span = known_longest_row_span(*locked);
  for (const MissingDay& day : *days) build_missing_day(*locked, day, span);
  return {};
}

}  // namespace quorlane::db
