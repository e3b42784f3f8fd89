#pragma once
// Clearing, once per store, the cached days that rows running past local midnight reach into.
// Earlier builds cleared only a changed or imported row's start day, so a day after it could keep
// figures counted before the row reached it; the fill then builds the cleared days afresh. The
// rows are read a slice at a time by id, in the background warm-up, so that no lock hold grows
// with the store.
// Thread: the warm-up's. Locks: takes and releases the `conn` lock itself.
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// The settings key that marks the store as checked.
inline constexpr std::string_view kMidnightRowsCheckedKey = "cache_midnight_rows_checked";

// Unless the store is marked checked: walks every row stored when it begins (later ones go through
// the triggers of db/daily/cached_day_triggers.hpp), `rows_per_step` (at least 1) per hold of
// the lock with `pause` called between holds, clearing the cached days each row that crosses a
// local midnight covers; then marks the store. The error is SQLite's text, and the store is then
// left unmarked for the next start. REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<void> clear_days_of_midnight_rows(Guarded<Connection>& conn,
                                                       std::int64_t rows_per_step,
                                                       const std::function<void()>& pause);

}  // namespace quorlane::db
