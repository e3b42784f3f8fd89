#include "db/daily/missing_days.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "common/time_units.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/intervals/row_span.hpp"
#include "db/sqlite/row_reader.hpp"

namespace quorlane::db {
namespace {

using std::chrono::year_month_day;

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
// by local start date, earlier than today, without a summary row), together with the days that
// only rows from an earlier day reach into, but seeks the start time index from day to day and
// jumps over runs of cached dates, so that a fully cached history costs a few seeks instead of a
// walk over every row. Rows starting beyond the local calendar have no day and end the list.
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
      "WHERE start_time >= ?1 AND start_time < ?2 AND typeof(end_time) = 'integer'");
  if (!last_end) return fail(last_end.error());
  const auto reach_of_starts = [&](std::int64_t from, std::int64_t to) {
    last_end->bind(1, from).bind(2, to);
    return single_integer(*last_end);
  };

  for (std::size_t listed = 0; listed < days;) {
    first_start->bind(1, cursor_).bind(2, kLastCalendarMs);
    const auto start = single_integer(*first_start);
    const bool start_in_calendar = start && within_local_calendar(*start);
    // The next day with activity: the one the cursor lies in when an earlier row reaches into
    // it, else the next start's.
    std::optional<year_month_day> date;
    std::int64_t first = 0;
    if (reached_until_ > cursor_ && within_local_calendar(cursor_)) {
      date = local_date_of(cursor_);
      first = cursor_;
      if (start_in_calendar && local_date_of(*start) == *date) first = *start;
    }
    if (start_in_calendar && (!date || local_date_of(*start) < *date)) {
      date = local_date_of(*start);
      first = *start;
    }
    if (!date || *date >= today_) return false;
    if (cached_.contains(*date)) {
      while (next_date(*date) < today_ && cached_.contains(next_date(*date))) {
        *date = next_date(*date);
      }
      const std::int64_t run_end = start_of_next_day(*date, first);
      // Days after the run that no row starts on are still counted in when a row of the run
      // reaches into them; only the last span's worth of its starts can.
      if (next_date(*date) < today_) {
        const auto span = known_longest_row_span(conn);
        const std::int64_t from = span ? std::max(first, saturating_sub(run_end, *span)) : first;
        if (auto reach = reach_of_starts(from, run_end)) {
          reached_until_ = std::max(reached_until_, *reach);
        }
      }
      cursor_ = run_end;
      continue;
    }
    const std::int64_t next_day = start_of_next_day(*date, first);
    const auto reach = reach_of_starts(first, next_day);
    if (reach) reached_until_ = std::max(reached_until_, *reach);
    out.push_back(missing_day(*date, first, reach.value_or(reached_until_), next_day));
    ++listed;
    cursor_ = next_day;
  }
  return true;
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

bool is_still_missing(Connection& conn, const MissingDay& day) {
  auto cached = conn.prepare("SELECT 1 FROM daily_summary_cache WHERE date_str = ?1");
  auto rows = conn.prepare(
      "SELECT 1 FROM activity_intervals WHERE start_time >= ?1 AND start_time >= 1 AND "
      "start_time < ?2 AND typeof(start_time) = 'integer' LIMIT 1");
  // A day that only rows of earlier days reach into. The end time index is walked from the
  // day's start: the first rows found end soon after it, so that the answer costs a few steps.
  auto reached = conn.prepare(
      "SELECT 1 FROM activity_intervals WHERE end_time > ?1 AND +start_time < ?1 AND "
      "+start_time >= 1 LIMIT 1");
  if (!cached || !rows || !reached) return false;
  cached->bind(1, day.date);
  rows->bind(1, day.start_ms).bind(2, day.rows_before_ms);
  reached->bind(1, day.start_ms);
  const auto has_summary = cached->step();
  if (!has_summary || *has_summary) return false;
  const auto has_rows = rows->step();
  if (has_rows && *has_rows) return true;
  const auto reached_into = reached->step();
  return reached_into && *reached_into;
}

}  // namespace quorlane::db
