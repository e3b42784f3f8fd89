#include "db/daily/day_hour_cache.hpp"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/local_time.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/start_hours.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/sqlite/row_reader.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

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

}  // namespace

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
    if (!write_start_hours(conn, date, start_ms, end_ms)) delete_cached_day(conn, date);
  }
}

}  // namespace quorlane::db
