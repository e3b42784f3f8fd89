#pragma once
// Keeping the per-day caches true to the rows written after their day was cached.
// Thread: any; runs under the `conn` lock its caller holds.
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Installs the connection's triggers that delete the cached days a written row covers, from its
// start date to the date of its last instant (before and after an update), so that a row changed
// after its days were cached, such as the open interval of the evening before, is counted afresh
// on every day it reaches. The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock; the schema exists.
[[nodiscard]] Result<void> track_cached_day_changes(Connection& conn);

// Sets the insert trigger aside until `track_cached_day_changes` puts it back; the update trigger
// stays. Rows inserted in bulk clear the cached days they cover themselves, once per date (see
// `note_covered_dates`):
// a trigger makes every INSERT keep a statement journal, which costs more than the insert itself.
// Run both inside the bulk write's transaction, so that a rollback puts the trigger back as well.
// The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock, inside a transaction.
[[nodiscard]] Result<void> lift_cached_day_inserts(Connection& conn);

}  // namespace quorlane::db
