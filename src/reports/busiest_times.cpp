#include "reports/busiest_times.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "common/local_time.hpp"
#include "common/time_units.hpp"
#include "db/aggregation/start_hours.hpp"
#include "db/daily/daily_cache_reader.hpp"
#include "db/sqlite/run_statement.hpp"
#include "db/sqlite/statement.hpp"

namespace quorlane::reports {
namespace {

constexpr std::int64_t kDirectFromMs = db::kDirectHoursFromMs;
constexpr std::int64_t kDirectToMs = db::kDirectHoursToMs;

constexpr std::string_view kHourByQuery =
    "SELECT\nCAST(strftime('%H', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER) "
    "as hr,\nSUM(duration_seconds) as total_sec\nFROM activity_intervals\nWHERE is_idle = 0\n"
    "GROUP BY hr\nORDER BY total_sec DESC\nLIMIT 1";
constexpr std::string_view kWeekdayByQuery =
    "SELECT\nCAST(strftime('%w', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER) "
    "as dow,\nSUM(duration_seconds) as total_sec\nFROM activity_intervals\nWHERE is_idle = 0\n"
    "GROUP BY dow\nORDER BY total_sec DESC\nLIMIT 1";

// Active rows outside the directly converted years, with the database's own hour and weekday.
constexpr std::string_view kOutsideRows =
    "SELECT CAST(strftime('%H', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "CAST(strftime('%w', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "duration_seconds FROM activity_intervals "
    "WHERE (start_time < ?1 OR start_time >= ?2) AND +is_idle = 0";
constexpr std::string_view kInsideRows =
    "SELECT start_time, duration_seconds FROM activity_intervals "
    "WHERE +start_time >= ?1 AND +start_time < ?2 AND +is_idle = 0";

// Active rows of one span of start times, with the database's own hour and weekday.
constexpr std::string_view kRowsBefore =
    "SELECT CAST(strftime('%H', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "CAST(strftime('%w', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "duration_seconds, start_time FROM activity_intervals "
    "WHERE start_time < ?2 AND +is_idle = 0";
constexpr std::string_view kRowsBetween =
    "SELECT CAST(strftime('%H', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "CAST(strftime('%w', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "duration_seconds, start_time FROM activity_intervals "
    "WHERE start_time >= ?1 AND start_time < ?2 AND +is_idle = 0";
constexpr std::string_view kRowsFrom =
    "SELECT CAST(strftime('%H', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "CAST(strftime('%w', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "duration_seconds, start_time FROM activity_intervals "
    "WHERE start_time >= ?1 AND +is_idle = 0";

// The first row's integer column 0; none when there is no row or its value is not a u32.
Result<std::optional<std::uint32_t>> first_uint32(db::Connection& conn, std::string_view sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return fail(std::move(stmt.error()));
  auto row = stmt->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row || stmt->column_type(0) != SQLITE_INTEGER) return std::nullopt;
  const std::int64_t value = stmt->column_int64(0);
  if (!std::in_range<std::uint32_t>(value)) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

struct Sums {
  db::GroupSums<24> hours;
  db::GroupSums<7> weekdays;
};

// How a one-pass read ended when the rows could be read.
enum class PassRead { kDone, kNeedsQueries };

// Adds the rows outside the directly converted years; kNeedsQueries when a value is not an
// integer.
Result<PassRead> add_outside_rows(db::Connection& conn, Sums& sums) {
  auto stmt = conn.prepare(kOutsideRows);
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, kDirectFromMs).bind(2, kDirectToMs);
  for (;;) {
    auto more = stmt->step();
    if (!more) return fail(std::move(more.error()));
    if (!*more) return PassRead::kDone;
    if (stmt->column_type(2) != SQLITE_INTEGER) return PassRead::kNeedsQueries;
    const auto key = [&](int column) -> std::optional<std::int64_t> {
      if (stmt->is_null(column)) return std::nullopt;
      return stmt->column_int64(column);
    };
    sums.hours.add(key(0), stmt->column_int64(2));
    sums.weekdays.add(key(1), stmt->column_int64(2));
  }
}

// Adds the rows of the directly converted years; kNeedsQueries when a value is not an integer.
Result<PassRead> add_inside_rows(db::Connection& conn, Sums& sums) {
  const auto first = db::query_integer(
      conn, "SELECT MIN(start_time) FROM activity_intervals WHERE start_time >= ?1", kDirectFromMs);
  if (!first) return fail(first.error());
  const auto last = db::query_integer(
      conn, "SELECT MAX(start_time) FROM activity_intervals WHERE start_time < ?1", kDirectToMs);
  if (!last) return fail(last.error());
  if (!*first || !*last || **first > **last) return PassRead::kDone;  // no row in those years
  db::StartHourTable hours(**first, **last);
  auto stmt = conn.prepare(kInsideRows);
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, kDirectFromMs).bind(2, kDirectToMs);
  for (;;) {
    auto more = stmt->step();
    if (!more) return fail(std::move(more.error()));
    if (!*more) return PassRead::kDone;
    if (stmt->column_type(0) != SQLITE_INTEGER || stmt->column_type(1) != SQLITE_INTEGER) {
      return PassRead::kNeedsQueries;
    }
    const db::StartHour start = hours.of(stmt->column_int64(0));
    const std::int64_t seconds = stmt->column_int64(1);
    sums.hours.add(start.hour, seconds);
    sums.weekdays.add(start.weekday, seconds);
  }
}

// Start times [lo, hi): none for an open end.
struct StartSpan {
  std::optional<std::int64_t> lo;
  std::optional<std::int64_t> hi;
};

// The start times the cached days' hour rows do not cover, given their windows in date order:
// before the first, between runs of adjacent windows, after the last. None when the windows are
// not strictly increasing and disjoint, so that they cannot be trusted to count each row once.
std::optional<std::vector<StartSpan>> uncovered_spans(
    const std::vector<db::CachedHourWindow>& windows) {
  std::vector<StartSpan> spans;
  std::optional<std::int64_t> covered_to;  // the last covered start time
  for (const db::CachedHourWindow& w : windows) {
    if (w.end_ms < w.start_ms || (covered_to && w.start_ms <= *covered_to)) return std::nullopt;
    if (!covered_to) {
      spans.push_back({std::nullopt, w.start_ms});
    } else if (w.start_ms > *covered_to + 1) {
      spans.push_back({*covered_to + 1, w.start_ms});
    }
    covered_to = w.end_ms;
  }
  spans.push_back({covered_to ? std::optional(*covered_to + 1) : std::nullopt, std::nullopt});
  return spans;
}

// Adds the active rows starting in `span`, converted by the database. kNeedsQueries where the
// one-pass form would hand the whole answer to the grouped queries (seconds that are not an
// integer, a start time stored as a real number).
Result<PassRead> add_span_rows(db::Connection& conn, const StartSpan& span, Sums& sums) {
  const std::string_view sql = !span.lo ? kRowsBefore : !span.hi ? kRowsFrom : kRowsBetween;
  // Cached: a long history has a span for every run of days without a summary row.
  auto cached = conn.prepare_cached(sql);
  if (!cached) return fail(std::move(cached.error()));
  db::Statement& stmt = **cached;
  if (span.lo) stmt.bind(1, *span.lo);
  if (span.hi) stmt.bind(2, *span.hi);
  for (;;) {
    auto more = stmt.step();
    if (!more) return fail(std::move(more.error()));
    if (!*more) return PassRead::kDone;
    if (stmt.column_type(2) != SQLITE_INTEGER || stmt.column_type(3) == SQLITE_FLOAT) {
      return PassRead::kNeedsQueries;
    }
    const auto key = [&](int column) -> std::optional<std::int64_t> {
      if (stmt.is_null(column)) return std::nullopt;
      return stmt.column_int64(column);
    };
    sums.hours.add(key(0), stmt.column_int64(2));
    sums.weekdays.add(key(1), stmt.column_int64(2));
  }
}

}  // namespace

Result<BusiestTimes> busiest_start_times_by_query(db::Connection& conn) {
  auto hour = first_uint32(conn, kHourByQuery);
  if (!hour) return fail(std::move(hour.error()));
  auto weekday = first_uint32(conn, kWeekdayByQuery);
  if (!weekday) return fail(std::move(weekday.error()));
  return BusiestTimes{*hour, *weekday};
}

Result<BusiestTimes> busiest_start_times(db::Connection& conn) {
  Sums sums;
  for (const auto pass : {add_outside_rows, add_inside_rows}) {
    auto read = pass(conn, sums);
    if (!read) return fail(std::move(read.error()));
    if (*read == PassRead::kNeedsQueries) return busiest_start_times_by_query(conn);
  }
  return BusiestTimes{sums.hours.busiest(), sums.weekdays.busiest()};
}

Result<BusiestTimes> busiest_start_times_cached(db::Connection& conn, std::string_view today) {
  auto cached = db::read_cached_start_hours(conn, today);
  if (!cached) return fail(std::move(cached.error()));
  if (!*cached || (*cached)->windows.empty()) return busiest_start_times(conn);
  const auto spans = uncovered_spans((*cached)->windows);
  if (!spans) return busiest_start_times(conn);
  Sums sums;
  for (const db::CachedHourCell& cell : (*cached)->cells) {
    sums.hours.add(cell.hour, cell.seconds);
    sums.weekdays.add(cell.weekday, cell.seconds);
  }
  for (const StartSpan& span : *spans) {
    auto read = add_span_rows(conn, span, sums);
    if (!read) return fail(std::move(read.error()));
    if (*read == PassRead::kNeedsQueries) return busiest_start_times_by_query(conn);
  }
  if (sums.hours.failed() || sums.weekdays.failed()) return busiest_start_times(conn);
  return BusiestTimes{sums.hours.busiest(), sums.weekdays.busiest()};
}

}  // namespace quorlane::reports
