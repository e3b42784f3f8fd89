#include "reports/busiest_times.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "common/local_time.hpp"
#include "common/time_units.hpp"
#include "db/daily_cache_reader.hpp"
#include "db/start_hours.hpp"
#include "db/statement.hpp"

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

std::optional<std::uint32_t> first_uint32(db::Connection& conn, std::string_view sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::nullopt;
  const auto row = stmt->step();
  if (!row || !*row || stmt->column_type(0) != SQLITE_INTEGER) return std::nullopt;
  const std::int64_t value = stmt->column_int64(0);
  if (value < 0 || value > 0xFFFF'FFFF) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::int64_t> single_integer(db::Connection& conn, std::string_view sql,
                                           std::int64_t bound) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::nullopt;
  stmt->bind(1, bound);
  const auto row = stmt->step();
  if (!row || !*row || stmt->column_type(0) != SQLITE_INTEGER) return std::nullopt;
  return stmt->column_int64(0);
}

struct Sums {
  db::GroupSums<24> hours;
  db::GroupSums<7> weekdays;
};

// Adds the rows outside the directly converted years; false when a value is not an integer.
bool add_outside_rows(db::Connection& conn, Sums& sums) {
  auto stmt = conn.prepare(kOutsideRows);
  if (!stmt) return false;
  stmt->bind(1, kDirectFromMs).bind(2, kDirectToMs);
  for (auto more = stmt->step(); more; more = stmt->step()) {
    if (!*more) return true;
    if (stmt->column_type(2) != SQLITE_INTEGER) return false;
    const auto key = [&](int column) -> std::optional<std::int64_t> {
      if (stmt->is_null(column)) return std::nullopt;
      return stmt->column_int64(column);
    };
    sums.hours.add(key(0), stmt->column_int64(2));
    sums.weekdays.add(key(1), stmt->column_int64(2));
  }
  return false;
}

// Adds the rows of the directly converted years; false when a value is not an integer.
bool add_inside_rows(db::Connection& conn, Sums& sums) {
  const auto first = single_integer(
      conn, "SELECT MIN(start_time) FROM activity_intervals WHERE start_time >= ?1", kDirectFromMs);
  const auto last = single_integer(
      conn, "SELECT MAX(start_time) FROM activity_intervals WHERE start_time < ?1", kDirectToMs);
  if (!first || !last || *first > *last) return true;  // no row in those years
  db::StartHourTable hours(*first, *last);
  auto stmt = conn.prepare(kInsideRows);
  if (!stmt) return false;
  stmt->bind(1, kDirectFromMs).bind(2, kDirectToMs);
  for (auto more = stmt->step(); more; more = stmt->step()) {
    if (!*more) return true;
    if (stmt->column_type(0) != SQLITE_INTEGER || stmt->column_type(1) != SQLITE_INTEGER) {
      return false;
    }
    const db::StartHour start = hours.of(stmt->column_int64(0));
    const std::int64_t seconds = stmt->column_int64(1);
    sums.hours.add(start.hour, seconds);
    sums.weekdays.add(start.weekday, seconds);
  }
  return false;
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

enum class SpanRead { kDone, kNeedsQueries, kFailed };

// Adds the active rows starting in `span`, converted by the database. kNeedsQueries where the
// one-pass form would hand the whole answer to the grouped queries (seconds that are not an
// integer, a start time stored as a real number).
SpanRead add_span_rows(db::Connection& conn, const StartSpan& span, Sums& sums) {
  const std::string_view sql = !span.lo ? kRowsBefore : !span.hi ? kRowsFrom : kRowsBetween;
  // Cached: a long history has a span for every run of days without a summary row.
  auto cached = conn.prepare_cached(sql);
  if (!cached) return SpanRead::kFailed;
  db::Statement& stmt = **cached;
  if (span.lo) stmt.bind(1, *span.lo);
  if (span.hi) stmt.bind(2, *span.hi);
  for (auto more = stmt.step(); more; more = stmt.step()) {
    if (!*more) return SpanRead::kDone;
    if (stmt.column_type(2) != SQLITE_INTEGER || stmt.column_type(3) == SQLITE_FLOAT) {
      return SpanRead::kNeedsQueries;
    }
    const auto key = [&](int column) -> std::optional<std::int64_t> {
      if (stmt.is_null(column)) return std::nullopt;
      return stmt.column_int64(column);
    };
    sums.hours.add(key(0), stmt.column_int64(2));
    sums.weekdays.add(key(1), stmt.column_int64(2));
  }
  return SpanRead::kFailed;
}

}  // namespace

BusiestTimes busiest_start_times_by_query(db::Connection& conn) {
  return BusiestTimes{first_uint32(conn, kHourByQuery), first_uint32(conn, kWeekdayByQuery)};
}

BusiestTimes busiest_start_times(db::Connection& conn) {
  Sums sums;
  if (!add_outside_rows(conn, sums) || !add_inside_rows(conn, sums)) {
    return busiest_start_times_by_query(conn);
  }
  return BusiestTimes{sums.hours.busiest(), sums.weekdays.busiest()};
}

BusiestTimes busiest_start_times_cached(db::Connection& conn, std::string_view today) {
  const auto cached = db::read_cached_start_hours(conn, today);
  if (!cached || cached->windows.empty()) return busiest_start_times(conn);
  const auto spans = uncovered_spans(cached->windows);
  if (!spans) return busiest_start_times(conn);
  Sums sums;
  for (const db::CachedHourCell& cell : cached->cells) {
    sums.hours.add(cell.hour, cell.seconds);
    sums.weekdays.add(cell.weekday, cell.seconds);
  }
  for (const StartSpan& span : *spans) {
    switch (add_span_rows(conn, span, sums)) {
      case SpanRead::kDone:
        break;
      case SpanRead::kNeedsQueries:
        return busiest_start_times_by_query(conn);
      case SpanRead::kFailed:
        return busiest_start_times(conn);
    }
  }
  if (sums.hours.failed() || sums.weekdays.failed()) return busiest_start_times(conn);
  return BusiestTimes{sums.hours.busiest(), sums.weekdays.busiest()};
}

}  // namespace quorlane::reports
