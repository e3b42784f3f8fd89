#include "db/daily_cache.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <tuple>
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
#include "db/start_hours.hpp"

namespace quorlane::db {
namespace {

using std::chrono::year_month_day;

// ---- Rebuilding one day ----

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
  if (!stmt) return true;
  stmt->bind(1, start_ms).bind(2, end_ms);
  const auto row = stmt->step();
  return !row || *row;
}

constexpr std::string_view kDeleteSummary = "DELETE FROM daily_summary_cache WHERE date_str = ?1";
constexpr std::string_view kDeleteApps = "DELETE FROM daily_app_cache WHERE date_str = ?1";
constexpr std::string_view kDeleteWebsites = "DELETE FROM daily_web_cache WHERE date_str = ?1";
constexpr std::string_view kDeleteHours = "DELETE FROM daily_hour_cache WHERE date_str = ?1";

constexpr std::string_view kClearTables[] = {
    "DELETE FROM daily_summary_cache",
    "DELETE FROM daily_app_cache",
    "DELETE FROM daily_web_cache",
    "DELETE FROM daily_hour_cache",
};

void delete_day(Connection& conn, std::string_view date_str) {
  (void)run_statement(conn, kDeleteSummary, date_str);
  (void)run_statement(conn, kDeleteApps, date_str);
  (void)run_statement(conn, kDeleteWebsites, date_str);
  (void)run_statement(conn, kDeleteHours, date_str);
}

// ---- The day's start hours ----

// Active seconds of the rows starting in a day, per local start hour and weekday.
constexpr std::size_t kHourCells = std::size_t{24} * 7;
struct HourCells {
  GroupSums<kHourCells> cells;  // key: hour * 7 + weekday
};

// Sums the active rows starting in [start_ms, end_ms] by their start hour and weekday; none when
// one of them holds a value that only the database's own conversion and SUM can weigh (a time or
// seconds that is not an integer, a start outside the directly converted years, a sum beyond the
// 64-bit range) or the rows cannot be read.
std::optional<HourCells> sum_start_hours(Connection& conn, std::int64_t start_ms,
                                         std::int64_t end_ms) {
  if (start_ms < kDirectHoursFromMs || end_ms >= kDirectHoursToMs || end_ms < start_ms) {
    return std::nullopt;
  }
  auto stmt = conn.prepare(
      "SELECT start_time, duration_seconds FROM activity_intervals "
      "WHERE start_time >= ?1 AND start_time <= ?2 AND +is_idle = 0");
  if (!stmt) return std::nullopt;
  stmt->bind(1, start_ms).bind(2, end_ms);
  HourCells sums;
  std::optional<StartHourTable> hours;
  for (auto more = stmt->step(); more; more = stmt->step()) {
    if (!*more) return sums.cells.failed() ? std::nullopt : std::optional(sums);
    if (stmt->column_type(0) != SQLITE_INTEGER || stmt->column_type(1) != SQLITE_INTEGER) {
      return std::nullopt;
    }
    if (!hours) hours.emplace(start_ms, end_ms);
    const StartHour start = hours->of(stmt->column_int64(0));
    sums.cells.add(start.hour * 7 + start.weekday, stmt->column_int64(1));
  }
  return std::nullopt;
}

// Replaces the day's start-hour rows: its cells, or one row without seconds when its rows must be
// read directly. The hours cover exactly the rows starting in [start_ms, end_ms], so they are
// only kept for a window that is the date's whole local day (a day whose midnight the clocks
// skip has a window that may overlap its neighbour's). False when a write fails.
bool write_start_hours(Connection& conn, std::string_view date_str, std::int64_t start_ms,
                       std::int64_t end_ms) {
  std::optional<HourCells> sums;
  if (const auto date = parse_date(date_str)) {
    const DayWindow own = local_day_window(*date);
    if (own.lo == start_ms && own.hi == end_ms) sums = sum_start_hours(conn, start_ms, end_ms);
  }
  if (!run_statement(conn, kDeleteHours, date_str)) return false;
  auto insert = conn.prepare(
      "INSERT INTO daily_hour_cache (date_str, hour, weekday, active_seconds) "
      "VALUES (?1, ?2, ?3, ?4)");
  if (!insert) return false;
  if (!sums) {
    insert->bind(1, date_str).bind(2, std::int64_t{0}).bind(3, std::int64_t{0}).bind_null(4);
    return insert->run().has_value();
  }
  for (std::size_t key = 0; key < kHourCells; ++key) {
    const auto seconds = sums->cells.sum_of(key);
    if (!seconds) continue;
    insert->reset();
    insert->bind(1, date_str)
        .bind(2, static_cast<std::int64_t>(key / 7))
        .bind(3, static_cast<std::int64_t>(key % 7))
        .bind(4, *seconds);
    if (!insert->run()) return false;
  }
  return true;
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
  if (!write_start_hours(conn, date_str, start_ms, end_ms)) delete_day(conn, date_str);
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
  auto walked = for_each_row(*stmt, [&dates](const Statement& row) {
    if (auto text = read_text(row, 0)) {
      if (auto date = parse_date(*text)) dates.insert(*date);
    }
  });
  if (!walked) return fail(std::move(walked.error()));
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

// The window a day is built over: its local day, where a bound that the clocks skip falls back
// to the day's first start_time or last end_time.
MissingDay missing_day(year_month_day date, std::int64_t min_start, std::int64_t max_end,
                       std::int64_t next_day) {
  const DayWindow window = local_day_window(date);
  return MissingDay{local_date_text(date), window.lo.value_or(min_start),
                    window.hi.value_or(max_end), next_day};
}

}  // namespace

// Lists the days the way one grouped query over every row would (rows with start_time > 0 grouped
// by local start date, earlier than today, without a summary row), but seeks the start time
// index from day to day and jumps over runs of cached dates, so that a fully cached history costs
// a few seeks instead of a walk over every row. Rows starting beyond the local calendar have no
// day and end the list.
Result<bool> MissingDayLister::next(Connection& conn, std::size_t days,
                                    std::vector<MissingDay>& out) {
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

  for (std::size_t listed = 0; listed < days;) {
    first_start->bind(1, cursor_).bind(2, kLastCalendarMs);
    const auto start = single_integer(*first_start);
    if (!start || !within_local_calendar(*start)) return false;
    year_month_day date = local_date_of(*start);
    if (date >= today_) return false;
    if (cached_.contains(date)) {
      while (next_date(date) < today_ && cached_.contains(next_date(date))) {
        date = next_date(date);
      }
      cursor_ = start_of_next_day(date, *start);
      continue;
    }
    const std::int64_t next_day = start_of_next_day(date, *start);
    last_end->bind(1, *start).bind(2, next_day);
    if (auto end = single_integer(*last_end)) {
      out.push_back(missing_day(date, *start, *end, next_day));
    }
    ++listed;
    cursor_ = next_day;
  }
  return true;
}

namespace {

// Temporary, like the row-span triggers: this connection's writes only, nothing in the file.
// A row that changes, or is added on or before the last cached day, takes with it the cached
// day of its start (the database's local date): its figures no longer hold, and the next fill
// builds it again. The open interval of the evening before is the usual case: its row keeps
// growing after its day was cached.
constexpr std::string_view kDayChangeTriggers = R"sql(
CREATE TEMP TRIGGER IF NOT EXISTS quorlane_cached_day_update
    AFTER UPDATE OF start_time, end_time, duration_seconds, is_idle ON main.activity_intervals
    BEGIN
    DELETE FROM daily_summary_cache WHERE date_str BETWEEN
        date(MIN(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime') AND
        date(MAX(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_app_cache WHERE date_str BETWEEN
        date(MIN(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime') AND
        date(MAX(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_web_cache WHERE date_str BETWEEN
        date(MIN(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime') AND
        date(MAX(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_hour_cache WHERE date_str BETWEEN
        date(MIN(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime') AND
        date(MAX(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime');
    END;
CREATE TEMP TRIGGER IF NOT EXISTS quorlane_cached_day_insert
    AFTER INSERT ON main.activity_intervals
    WHEN date(NEW.start_time / 1000, 'unixepoch', 'localtime') <=
         (SELECT MAX(date_str) FROM daily_summary_cache)
    BEGIN
    DELETE FROM daily_summary_cache WHERE date_str = date(NEW.start_time / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_app_cache WHERE date_str = date(NEW.start_time / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_web_cache WHERE date_str = date(NEW.start_time / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_hour_cache WHERE date_str = date(NEW.start_time / 1000, 'unixepoch', 'localtime');
    END;
)sql";

}  // namespace

Result<void> track_cached_day_changes(Connection& conn) {
  return conn.exec_batch(kDayChangeTriggers);
}

Result<void> rebuild_daily_cache(Connection& conn, std::string_view date_str, std::int64_t start_ms,
                                 std::int64_t end_ms,
                                 std::optional<std::int64_t> longest_row_span) {
  const auto read = read_window_totals(conn, start_ms, end_ms, longest_row_span);
  if (!read) {
    delete_day(conn, date_str);
    return fail(read.error());
  }
  const WindowTotals& totals = *read;
  if (totals.active_seconds == 0 && totals.idle_seconds == 0) {
    if (any_row_starts_in(conn, start_ms, end_ms)) {
      delete_day(conn, date_str);
    } else {
      write_empty_day(conn, date_str, start_ms, end_ms);
    }
    return {};
  }
  MetricScope scope;
  scope.longest_row_span = longest_row_span;
  const auto walked = window_metrics(conn, start_ms, end_ms, totals.active_seconds, std::nullopt,
                                     std::nullopt, scope);
  if (!walked) {
    delete_day(conn, date_str);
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
  if (!write_start_hours(conn, date_str, start_ms, end_ms)) delete_day(conn, date_str);
  return {};
}

Result<void> clear_daily_cache_day(Connection& conn, std::string_view date_str) {
  for (const std::string_view sql : {kDeleteSummary, kDeleteApps, kDeleteWebsites, kDeleteHours}) {
    if (auto deleted = run_statement(conn, sql, date_str); !deleted) return deleted;
  }
  return {};
}

Result<MissingDayLister> MissingDayLister::start(Connection& conn, const Clock& clock) {
  auto cached = cached_dates(conn);
  if (!cached) return fail(cached.error());
  return MissingDayLister(std::move(*cached), local_date_of(clock.now_ms()));
}

Result<std::vector<MissingDay>> list_missing_days(Connection& conn, const Clock& clock) {
  auto lister = MissingDayLister::start(conn, clock);
  if (!lister) return fail(lister.error());
  std::vector<MissingDay> days;
  for (;;) {
    auto more = lister->next(conn, std::numeric_limits<std::size_t>::max(), days);
    if (!more) return fail(more.error());
    if (!*more) return days;
  }
}

void build_missing_day(Connection& conn, const MissingDay& day,
                       std::optional<std::int64_t> longest_row_span) {
  // A day that cannot be read now loses its rows and is listed again by the next fill.
  (void)rebuild_daily_cache(conn, day.date, day.start_ms, day.end_ms, longest_row_span);
}

bool is_still_missing(Connection& conn, const MissingDay& day) {
  auto cached = conn.prepare("SELECT 1 FROM daily_summary_cache WHERE date_str = ?1");
  auto rows = conn.prepare(
      "SELECT 1 FROM activity_intervals WHERE start_time >= ?1 AND start_time >= 1 AND "
      "start_time < ?2 AND typeof(start_time) = 'integer' LIMIT 1");
  if (!cached || !rows) return false;
  cached->bind(1, day.date);
  rows->bind(1, day.start_ms).bind(2, day.rows_before_ms);
  const auto has_summary = cached->step();
  const auto has_rows = rows->step();
  return has_summary && !*has_summary && has_rows && *has_rows;
}

Result<void> fill_missing_daily_caches(Guarded<Connection>& conn, const Clock& clock) {
  auto locked = conn.lock();
  const auto days = list_missing_days(*locked, clock);
  if (!days) return fail(days.error());
  if (days->empty()) return {};
  const auto span = known_longest_row_span(*locked);
  for (const MissingDay& day : *days) build_missing_day(*locked, day, span);
  return {};
}

void rebuild_start_hours(Connection& conn) {
  std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> days;
  if (auto stmt = conn.prepare("SELECT date_str, start_ms, end_ms FROM daily_summary_cache")) {
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      RowReader r(*stmt);
      auto day = std::make_tuple(r.text(0), r.i64(1), r.i64(2));
      if (r.ok()) days.push_back(std::move(day));
    }
  }
  (void)run_statement(conn, "DELETE FROM daily_hour_cache");
  for (const auto& [date, start_ms, end_ms] : days) {
    if (!write_start_hours(conn, date, start_ms, end_ms)) delete_day(conn, date);
  }
}

void clear_daily_caches(Connection& conn) {
  for (const auto sql : kClearTables) (void)run_statement(conn, sql);
}

}  // namespace quorlane::db
