#pragma once
// The per-day cache tables (daily_summary_cache, daily_app_cache, daily_web_cache and
// daily_hour_cache): each past local day with stored activity is summarised once, so that
// reports over weeks, months and all time need not re-read every interval. The current day is
// never cached. daily_hour_cache holds, per day, the stored seconds of the active rows starting
// in the day's window by their local start hour and weekday (as the database's 'localtime'
// conversion gives them); a day whose rows it cannot sum exactly has one row there whose
// active_seconds is NULL, and its rows are read directly. A day has hour rows exactly when it
// has a summary row; they are written and deleted together.
// Thread: any. `fill_missing_daily_caches` takes the `conn` lock itself and holds it until every
// missing day is built; the other functions run under the lock their caller holds.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/clock.hpp"
#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/connection.hpp"

namespace quorlane::db {

// Installs the connection's triggers that delete the cached day of a written row's start date,
// so that a row changed after its day was cached, such as the open interval of the evening
// before, is counted afresh. The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock; the schema exists.
[[nodiscard]] Result<void> track_cached_day_changes(Connection& conn);

// A past local day that has rows but no summary row: its date ("%Y-%m-%d"), the window
// [start_ms, end_ms) it is built over, and the end (exclusive) of the start times of its rows,
// which begin at start_ms.
struct MissingDay {
  std::string date;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::int64_t rows_before_ms = 0;
};

// Every past local day (by the local date of a row's start; rows with start_time <= 0, rows
// past the calendar of common/local_time.hpp and rows of today or later never make a day
// appear) that has no summary row yet, in date order, each with its local day window (a bound
// that the clocks skip falls back to the day's first start_time or last end_time). "Today" is
// the local date of `clock`'s time. The error is SQLite's text when the days cannot be read.
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] Result<std::vector<MissingDay>> list_missing_days(Connection& conn,
                                                                const Clock& clock);

// The same list a few days at a time, in date order, for a caller that releases the lock
// between parts (each day costs a read of its rows). The cached dates and "today" are those of
// the start; the rows are those of each part's time, so a day listed earlier may have changed.
class MissingDayLister {
 public:
  // The error is SQLite's text. REQUIRES: the caller holds the `conn` lock.
  [[nodiscard]] static Result<MissingDayLister> start(Connection& conn, const Clock& clock);

  // Appends the next missing days, looking at no more than `days` of them, to `out`; true while
  // more may follow. The error is SQLite's text. REQUIRES: the caller holds the `conn` lock.
  [[nodiscard]] Result<bool> next(Connection& conn, std::size_t days, std::vector<MissingDay>& out);

 private:
  MissingDayLister(std::set<std::chrono::year_month_day> cached, std::chrono::year_month_day today)
      : cached_(std::move(cached)), today_(today) {}

  std::set<std::chrono::year_month_day> cached_;
  std::chrono::year_month_day today_;
  std::int64_t cursor_ = 1;
};

// Builds a listed day over its window with `rebuild_daily_cache`.
// REQUIRES: the caller holds the `conn` lock.
void build_missing_day(Connection& conn, const MissingDay& day,
                       std::optional<std::int64_t> longest_row_span);

// Whether a day listed earlier still has no summary row and still has rows starting in it, so
// that building it now writes what a fresh listing would. False when that cannot be read.
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] bool is_still_missing(Connection& conn, const MissingDay& day);

// Builds every day `list_missing_days` lists, in date order; failures while building a day are
// ignored. The error is SQLite's text when the list of days cannot be read.
// REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<void> fill_missing_daily_caches(Guarded<Connection>& conn, const Clock& clock);

// Recomputes one day from the rows of [start_ms, end_ms) and rewrites its summary row (replaced
// in place), its application rows, its website rows and its start-hour rows (those of the rows
// starting in [start_ms, end_ms]; a failure there deletes the day's rows in every table).
// When the window counts no seconds and no row starts in [start_ms, end_ms], the day gets a
// summary row of zeros (day type and figures as for no activity) and no application or website
// rows, so that it is not looked for again; when it counts no seconds but rows start in it, or
// its rows cannot be read, the day's rows in all tables are deleted instead. Each write stands
// alone: a failing statement is ignored and the next one still runs. The error is SQLite's text
// when the day's rows cannot all be read (its rows are then deleted).
// `longest_row_span`, when given, bounds the window queries' start-time seek; otherwise the
// store's known bound serves (see db/row_span.hpp).
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] Result<void> rebuild_daily_cache(
    Connection& conn, std::string_view date_str, std::int64_t start_ms, std::int64_t end_ms,
    std::optional<std::int64_t> longest_row_span = std::nullopt);

// Deletes the rows of local date `date_str` ("%Y-%m-%d") from every per-day table derived from the
// intervals, so that `fill_missing_daily_caches` builds that day afresh when it is a past day.
// The error is SQLite's text of the first delete that fails; nothing after it runs.
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] Result<void> clear_daily_cache_day(Connection& conn, std::string_view date_str);

// Rewrites the start-hour rows of every day that has a summary row, from that row's window, and
// deletes all others. A day whose hours cannot be written loses its rows in every table.
// REQUIRES: the caller holds the `conn` lock.
void rebuild_start_hours(Connection& conn);

// Empties every per-day table. Each delete stands alone and a failing one is ignored: the caches
// are rebuilt from the intervals whenever a day is missing. REQUIRES: the caller holds the `conn`
// lock.
void clear_daily_caches(Connection& conn);

}  // namespace quorlane::db
