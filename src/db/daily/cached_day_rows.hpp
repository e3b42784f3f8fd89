#pragma once
// Deleting the rows of cached days from the per-day tables derived from the intervals
// (daily_summary_cache, daily_app_cache, daily_web_cache and daily_hour_cache).
// Thread: any; the functions run under the `conn` lock their caller holds.
#include <string_view>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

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

// Empties every per-day table. Each delete stands alone and a failing one is ignored: the caches
// are rebuilt from the intervals whenever a day is missing. REQUIRES: the caller holds the `conn`
// lock.
void clear_daily_caches(Connection& conn);

}  // namespace quorlane::db
