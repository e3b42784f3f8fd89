#pragma once
// Deleting the rows of cached days from the per-day tables derived from the intervals
// (daily_summary_cache, daily_app_cache, daily_web_cache and daily_hour_cache).
// Thread: any; the functions run under the `conn` lock their caller holds.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// The per-day tables derived from the intervals.
inline constexpr std::array<std::string_view, 4> kCachedDayTables = {
    "daily_summary_cache", "daily_app_cache", "daily_web_cache", "daily_hour_cache"};

// One day's rows of each table; ?1 is the day's date.
inline constexpr std::string_view kDeleteSummary =
    "DELETE FROM daily_summary_cache WHERE date_str = ?1";
inline constexpr std::string_view kDeleteApps = "DELETE FROM daily_app_cache WHERE date_str = ?1";
inline constexpr std::string_view kDeleteWebsites =
    "DELETE FROM daily_web_cache WHERE date_str = ?1";
inline constexpr std::string_view kDeleteHours = "DELETE FROM daily_hour_cache WHERE date_str = ?1";

// Deletes the day's rows from every table; each delete stands alone and a failing one is ignored.
// REQUIRES: the caller holds the `conn` lock.
void delete_cached_day(Connection& conn, std::string_view date_str);

// Deletes the rows of local date `date_str` ("%Y-%m-%d") from every per-day table derived from the
// intervals, so that `fill_missing_daily_caches` builds that day afresh when it is a past day.
// The error is SQLite's text of the first delete that fails; nothing after it runs.
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] Result<void> clear_daily_cache_day(Connection& conn, std::string_view date_str);

// Deletes the rows of the local dates from `first` to `last` ("%Y-%m-%d", both included) from
// every per-day table. The error is SQLite's text of the first delete that fails; nothing after it
// runs. REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] Result<void> clear_daily_cache_dates(Connection& conn, std::string_view first,
                                                   std::string_view last);

// Adds to `dates` the local dates ("%Y-%m-%d") whose cached figures a row from `start_ms` to
// `end_ms` takes part in: the date of its start, and every later cached date up to that of its
// last instant (a later date without a summary row is found by the next fill by itself). A start
// outside the calendar of common/local_time.hpp adds nothing. The error is SQLite's text.
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] Result<void> note_covered_dates(Connection& conn, std::int64_t start_ms,
                                              std::int64_t end_ms, std::set<std::string>& dates);

// Empties every per-day table. Each delete stands alone and a failing one is ignored: the caches
// are rebuilt from the intervals whenever a day is missing. REQUIRES: the caller holds the `conn`
// lock.
void clear_daily_caches(Connection& conn);

// The same within the caller's transaction, which takes all of it or none: the error is SQLite's
// text of the first delete that fails; nothing after it runs. REQUIRES: the caller holds the `conn`
// lock.
[[nodiscard]] Result<void> empty_daily_caches(Connection& conn);

}  // namespace quorlane::db
