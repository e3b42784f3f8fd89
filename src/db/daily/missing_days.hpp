#pragma once
// Finding the past local days that have stored rows but no summary row in the per-day caches, and
// the window each is built over. The current day is never cached.
// Thread: any; the functions run under the `conn` lock their caller holds.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.hpp"
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// A past local day that has rows but no summary row: its date ("%Y-%m-%d"), the window
// [start_ms, end_ms) it is built over, and the end (exclusive) of the start times of its rows,
// which begin at start_ms.
struct MissingDay {
  std::string date;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::int64_t rows_before_ms = 0;
};

// Every past local day (by the local date of a row's start, and every later day that a row
// reaches into with its end_time; rows with start_time <= 0, rows past the calendar of
// common/local_time.hpp and rows of today or later never make a day appear) that has no summary
// row yet, in date order, each with its local day window (a bound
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
  // The latest end_time of the rows starting before the cursor that were looked at: the days up
  // to it are reached by a row even when none starts on them.
  std::int64_t reached_until_ = 0;
};

// Whether a day listed earlier still has no summary row and still has rows starting in it or
// reaching into it from an earlier day, so that building it now writes what a fresh listing
// would. False when that cannot be read.
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] bool is_still_missing(Connection& conn, const MissingDay& day);

}  // namespace quorlane::db
