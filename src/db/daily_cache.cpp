#include "db/daily_cache.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/json_writer.hpp"
#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "common/time_units.hpp"
#include "db/aggregation_rules.hpp"
#include "db/day_metrics.hpp"
#include "db/row_reader.hpp"
#include "db/row_span.hpp"
#include "db/run_statement.hpp"

namespace quorlane::db {
namespace {

using std::chrono::year_month_day;

// A past day that has rows but no summary row: its date text, the smallest start_time and the
// largest end_time of the rows that start on it.
struct MissingDay {
  std::string date;
  std::int64_t min_start = 0;
  std::int64_t max_end = 0;
};

// ---- Rebuilding one day ----

// None when the rows cannot be read at all; a failing step ends the walk with what was read.
std::optional<WindowTotals> read_window_totals(Connection& conn, std::int64_t start_ms,
                                               std::int64_t end_ms,
                                               std::optional<std::int64_t> longest_row_span) {
  WindowTotals totals;
  WindowFilter filter;
  filter.lo = start_ms;
  filter.hi = end_ms;
  filter.longest_row_span = longest_row_span;
  auto stmt = prepare_window_query(conn, kAggregationColumns, filter, "");
  if (!stmt) return std::nullopt;
  for (auto more = stmt->step(); more && *more; more = stmt->step()) {
    const auto row = read_aggregation_row(*stmt);
    if (!row) continue;
    const std::int64_t end = corrected_end(row->start_time, row->end_time, row->duration_seconds);
    if (auto counted =
            counted_seconds(row->start_time, end, row->duration_seconds, start_ms, end_ms)) {
      totals.add(*row, counted->seconds);
    }
  }
  return totals;
}

// Whether any row starts within [start_ms, end_ms]: such a day is listed by the fill, so it is
// never recorded as empty.
bool any_row_starts_in(Connection& conn, std::int64_t start_ms, std::int64_t end_ms) {
  auto stmt = conn.prepare(
      "SELECT 1 FROM activity_intervals WHERE start_time >= ?1 AND start_time <= ?2 LIMIT 1");
  if (!stmt) return true;
  stmt->bind(1, start_ms).bind(2, end_ms);
  const auto row = stmt->step();
  return !row || *row;
}

constexpr std::string_view kDeleteSummary = "DELETE FROM daily_summary_cache WHERE date_str = ?1";
constexpr std::string_view kDeleteApps = "DELETE FROM daily_app_cache WHERE date_str = ?1";
constexpr std::string_view kDeleteWebsites = "DELETE FROM daily_web_cache WHERE date_str = ?1";

constexpr std::string_view kClearTables[] = {
    "DELETE FROM daily_summary_cache",
    "DELETE FROM daily_app_cache",
    "DELETE FROM daily_web_cache",
};

void delete_day(Connection& conn, std::string_view date_str) {
  (void)run_statement(conn, kDeleteSummary, date_str);
  (void)run_statement(conn, kDeleteApps, date_str);
  (void)run_statement(conn, kDeleteWebsites, date_str);
}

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

std::string categories_json(const SecondsByName& categories) {
  std::string out;
  json::Writer writer(out);
  writer.begin_object();
  for (const auto& [name, seconds] : categories) writer.member(name, seconds);
  writer.end_object();
  return out;
}

struct DayMetrics {
  std::int64_t streak = 0;
  std::string_view day_type;
  double focus_score = 0.0;
  ContextSwitches switches;
};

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
  metrics.day_type = classify_day_type(0, none.categories);
  metrics.focus_score = compute_productive_percentage(0, none.categories);
  (void)run_statement(conn, kDeleteApps, date_str);
  (void)run_statement(conn, kDeleteWebsites, date_str);
  write_summary(conn, date_str, start_ms, end_ms, none, metrics);
}

// ---- Finding the missing days ----

std::optional<std::int64_t> single_integer(Statement& stmt) {
  auto row = stmt.step();
  std::optional<std::int64_t> value;
  if (row && *row) {
    if (auto read = read_int64(stmt, 0)) value = *read;
  }
  stmt.reset();
  return value;
}

// Dates of the summary rows; a stored text that is not a date can never equal a day's text.
Result<std::set<year_month_day>> cached_dates(Connection& conn) {
  auto stmt = conn.prepare("SELECT date_str FROM daily_summary_cache");
  if (!stmt) return fail(stmt.error());
  std::set<year_month_day> dates;
  for (auto more = stmt->step(); more && *more; more = stmt->step()) {
    if (auto text = read_text(*stmt, 0)) {
      if (auto date = parse_date(*text)) dates.insert(*date);
    }
  }
  return dates;
}

year_month_day next_date(year_month_day date) {
  return year_month_day{std::chrono::sys_days{date} + std::chrono::days{1}};
}

// The first instant (UTC ms) after `instant_in_day` whose local date is later than `date`.
// REQUIRES: `instant_in_day` lies within the local calendar.
std::int64_t start_of_next_day(year_month_day date, std::int64_t instant_in_day) {
  if (auto lo = local_day_window(next_date(date)).lo) {
    return std::max(*lo, saturating_add(instant_in_day, 1));
  }
  // Local midnight is skipped: search for the clock change, to the second.
  std::int64_t before = instant_in_day / 1000;
  std::int64_t after = before + 2 * kSecondsPerDay;
  while (after - before > 1) {
    const std::int64_t mid = before + (after - before) / 2;
    (local_date_of(mid * 1000) > date ? after : before) = mid;
  }
  return after * 1000;
}

// Lists the days the way one grouped query over every row would (rows with start_time > 0 grouped
// by local start date, earlier than today, without a summary row), but seeks the start time
// index from day to day and jumps over runs of cached dates, so that a fully cached history costs
// a few seeks instead of a walk over every row. Rows starting beyond the local calendar have no
// day and end the list.
Result<std::vector<MissingDay>> list_missing_days(Connection& conn, year_month_day today) {
  auto cached = cached_dates(conn);
  if (!cached) return fail(cached.error());
  // Only integer start times are readable; other values never make a day appear, nor do times
  // past the calendar the program writes (imported files may hold any 64-bit time), whose dates
  // the calendar types here cannot name.
  auto first_start = conn.prepare(
      "SELECT MIN(start_time) FROM activity_intervals "
      "WHERE start_time >= ?1 AND start_time <= ?2 AND typeof(start_time) = 'integer'");
  if (!first_start) return fail(first_start.error());
  auto last_end = conn.prepare(
      "SELECT MAX(end_time) FROM activity_intervals "
      "WHERE start_time >= ?1 AND start_time < ?2");
  if (!last_end) return fail(last_end.error());

  std::vector<MissingDay> days;
  std::int64_t cursor = 1;
  for (;;) {
    first_start->bind(1, cursor).bind(2, kLastCalendarMs);
    const auto start = single_integer(*first_start);
    if (!start || !within_local_calendar(*start)) break;
    year_month_day date = local_date_of(*start);
    if (date >= today) break;
    if (cached->contains(date)) {
      while (next_date(date) < today && cached->contains(next_date(date))) {
        date = next_date(date);
      }
      cursor = start_of_next_day(date, *start);
      continue;
    }
    const std::int64_t next_day = start_of_next_day(date, *start);
    last_end->bind(1, *start).bind(2, next_day);
    if (auto end = single_integer(*last_end)) {
      days.push_back(MissingDay{local_date_text(date), *start, *end});
    }
    cursor = next_day;
  }
  return days;
}

}  // namespace

void rebuild_daily_cache(Connection& conn, std::string_view date_str, std::int64_t start_ms,
                         std::int64_t end_ms, std::optional<std::int64_t> longest_row_span) {
  const auto read = read_window_totals(conn, start_ms, end_ms, longest_row_span);
  if (!read) {
    delete_day(conn, date_str);
    return;
  }
  const WindowTotals& totals = *read;
  if (totals.active_seconds == 0 && totals.idle_seconds == 0) {
    if (any_row_starts_in(conn, start_ms, end_ms)) {
      delete_day(conn, date_str);
    } else {
      write_empty_day(conn, date_str, start_ms, end_ms);
    }
    return;
  }
  MetricScope scope;
  scope.longest_row_span = longest_row_span;
  DayMetrics metrics;
  const WindowMetrics walked = window_metrics(conn, start_ms, end_ms, totals.active_seconds,
                                              std::nullopt, std::nullopt, scope);
  metrics.streak = walked.streak;
  metrics.day_type = classify_day_type(totals.active_seconds, totals.categories);
  metrics.focus_score = compute_productive_percentage(totals.active_seconds, totals.categories);
  metrics.switches = walked.switches;
  write_summary(conn, date_str, start_ms, end_ms, totals, metrics);
  write_apps(conn, date_str, totals);
  write_websites(conn, date_str, totals);
}

Result<void> clear_daily_cache_day(Connection& conn, std::string_view date_str) {
  for (const std::string_view sql : {kDeleteSummary, kDeleteApps, kDeleteWebsites}) {
    if (auto deleted = run_statement(conn, sql, date_str); !deleted) return deleted;
  }
  return {};
}

Result<void> fill_missing_daily_caches(Guarded<Connection>& conn, const Clock& clock) {
  auto locked = conn.lock();
  const auto days = list_missing_days(*locked, local_date_of(clock.now_ms()));
  if (!days) return fail(days.error());
  if (days->empty()) return {};
  const auto span = known_longest_row_span(*locked);
  for (const MissingDay& day : *days) {
    DayWindow window;
    if (const auto date = parse_date(day.date)) window = local_day_window(*date);
    rebuild_daily_cache(*locked, day.date, window.lo.value_or(day.min_start),
                        window.hi.value_or(day.max_end), span);
  }
  return {};
}

void clear_daily_caches(Connection& conn) {
  for (const auto sql : kClearTables) (void)run_statement(conn, sql);
}

}  // namespace quorlane::db
