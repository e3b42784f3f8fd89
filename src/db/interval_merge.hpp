#pragma once
// Merging intervals from outside (a backup file) into the store: an interval already stored, by
// start, end, process and device, is skipped; every other one becomes a new row with a new id,
// waiting for the enterprise upload. The per-day caches of the local dates that gained rows are
// cleared in the same transaction and rebuilt afterwards, so that reports of past days include
// the merged rows. Nothing is ever replaced or deleted.
// Thread: any. Locks: takes the `conn` lock itself, twice (the merge, then the cache rebuild).
#include <cstdint>
#include <span>

#include "common/clock.hpp"
#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/activity_interval.hpp"
#include "db/connection.hpp"

namespace quorlane::db {

struct MergeCounts {
  std::uint64_t imported = 0;            // rows added
  std::uint64_t skipped_duplicates = 0;  // intervals found already stored
  std::uint64_t days_cleared = 0;        // distinct local dates whose cache rows were cleared
};

// Adds `intervals` in their order inside one transaction. An interval is a duplicate when a row
// (stored before, or added earlier in this call) has the same start_time, end_time, process_name
// and device_name, texts compared exactly; a stored row without a device name counts as this
// computer's, as it reads back. Added rows get `sync_status` 0 and ignore the interval's id. The
// local date of each added row's start, when it lies within the calendar the program writes, has
// its rows in every per-day table cleared in the same transaction; after the commit the caches of
// the missing past days are rebuilt (a failure there is not reported: the next start-up retries).
// On any database failure (a lookup, an insert, a cache delete, the commit) everything is rolled
// back and the error is SQLite's text. An empty list touches nothing.
// REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<MergeCounts> merge_intervals(Guarded<Connection>& conn, const Clock& clock,
                                                  std::span<const ActivityInterval> intervals);

}  // namespace quorlane::db
