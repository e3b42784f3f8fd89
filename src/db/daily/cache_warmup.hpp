#pragma once
// Fills, in the background after the program starts, what the first requests would otherwise
// pay for under the connection lock: the longest stored row span, then the daily caches of every
// past day that has none. Each step holds the `conn` lock briefly and pauses before the next, so
// that the tracker's writes and the page's commands wait at most one step.
// Thread: its own; it takes and releases the `conn` lock itself.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "common/clock.hpp"
#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/database.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

struct WarmupPace {
  // Rows read per step of the span walk, past days listed per step of the fill (each a read of
  // the day's rows), and past days built per step.
  std::int64_t rows_per_step = 30'000;
  std::size_t days_listed_per_step = 30;
  std::size_t days_per_step = 2;
  // A step of the fill also ends once it has held the lock this long, though never before its
  // first part or day.
  std::chrono::steady_clock::duration step_time = std::chrono::steady_clock::duration::max();
  // Called with the lock released between two steps.
  std::function<void()> pause = [] {};
};

// Learns the longest row span in steps (see `RowSpanWalk`). Nothing to do when it is known or
// not tracked. The error is SQLite's message; the bound is then left to the first request.
// REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<void> learn_longest_row_span(Guarded<Connection>& conn,
                                                  const WarmupPace& pace);

// Lists the missing days (see `MissingDayLister`), then builds them a few per step, each step
// after a pause, and each build in one transaction. A day is built only while it is still missing
// and still has rows (see `is_still_missing`): a day cached, cleared or emptied meanwhile is left
// as it is. The error is SQLite's text when the days cannot be listed; a step whose transaction
// fails is left for the reports to build. REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<void> fill_missing_days_in_steps(Guarded<Connection>& conn, const Clock& clock,
                                                      const WarmupPace& pace);

// Both of the above, in that order, with the cached days of rows crossing midnight cleared once
// between them (see db/daily/midnight_rows_fix.hpp); the span serves the fill's window queries.
void warm_caches(Database& db, const WarmupPace& pace);

// For a start that fell behind other programs' notes (another program held the write lock, see
// db/intervals/written_days.hpp): tries the catch-up every `retry` without waiting for the lock,
// so that no writer of the program waits meanwhile, and follows the notes committed in between;
// returns once caught up. Nothing when not behind. REQUIRES: `conn` not locked by the caller.
void catch_up_when_lock_free(Guarded<Connection>& conn, std::chrono::milliseconds retry);

// Body of the warm-up thread: catches up with other programs' notes when the start could not,
// waits a moment after the start, then `warm_caches` with short sleeps between steps, and ends.
void run_cache_warmup(Database db);

}  // namespace quorlane::db
