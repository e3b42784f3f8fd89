#pragma once
// Keeping the per-day caches true to the rows written after their day was cached.
// Thread: any; runs under the `conn` lock its caller holds.
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Installs the connection's triggers that delete the cached day of a written row's start date,
// so that a row changed after its day was cached, such as the open interval of the evening
// before, is counted afresh. The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock; the schema exists.
[[nodiscard]] Result<void> track_cached_day_changes(Connection& conn);

// Sets the insert trigger aside until `track_cached_day_changes` puts it back; the update trigger
// stays. Rows inserted in bulk clear the cached days of their starts themselves, once per date:
// a trigger makes every INSERT keep a statement journal, which costs more than the insert itself.
// Run both inside the bulk write's transaction, so that a rollback puts the trigger back as well.
// The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock, inside a transaction.
[[nodiscard]] Result<void> lift_cached_day_inserts(Connection& conn);

}  // namespace quorlane::db
