#pragma once
// The start-hour rows of the per-day caches (daily_hour_cache): per cached day, the stored seconds
// of the active rows starting in the day's window by their local start hour and weekday (as the
// database's 'localtime' conversion gives them). A day whose rows cannot be summed exactly has one
// row there whose active_seconds is NULL, and its rows are read directly. A day has hour rows
// exactly when it has a summary row; they are written and deleted together.
// Thread: any; the functions run under the `conn` lock their caller holds.
#include <cstdint>
#include <string_view>

#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Replaces the day's start-hour rows: its sums, or one row without seconds when its rows must be
// read directly. False when a write fails. REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] bool write_start_hours(Connection& conn, std::string_view date_str,
                                     std::int64_t start_ms, std::int64_t end_ms);

// Rewrites the start-hour rows of every day that has a summary row, from that row's window, and
// deletes all others. A day whose hours cannot be written loses its rows in every table.
// REQUIRES: the caller holds the `conn` lock.
void rebuild_start_hours(Connection& conn);

}  // namespace quorlane::db
