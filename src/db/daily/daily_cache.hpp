#pragma once
// The per-day cache tables (daily_summary_cache, daily_app_cache, daily_web_cache and
// daily_hour_cache): each past local day with stored activity is summarised once, so that
// reports over weeks, months and all time need not re-read every interval. The current day is
// never cached. The days still to build are found by db/daily/missing_days.hpp, their start-hour
// rows kept by db/daily/day_hour_cache.hpp and the cached rows deleted by
// db/daily/cached_day_rows.hpp. Thread: any. `fill_missing_daily_caches` takes the `conn` lock
// itself and holds it until every missing day is built; the other functions run under the lock
// their caller holds.
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/clock.hpp"
#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/daily/missing_days.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Builds a listed day over its window with `rebuild_daily_cache`.
// REQUIRES: the caller holds the `conn` lock.
void build_missing_day(Connection& conn, const MissingDay& day,
                       std::optional<std::int64_t> longest_row_span);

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
// store's known bound serves (see db/intervals/row_span.hpp).
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] Result<void> rebuild_daily_cache(
    Connection& conn, std::string_view date_str, std::int64_t start_ms, std::int64_t end_ms,
    std::optional<std::int64_t> longest_row_span = std::nullopt);

}  // namespace quorlane::db
