#pragma once
// Rows inserted in bulk clear the cached days of their starts themselves, once per date, instead
// of through the connection's insert trigger (see `track_cached_day_changes`): a trigger makes
// every INSERT keep a statement journal, which costs more than the insert itself.
// Thread: any. Locks: none; the caller holds the `conn` lock.
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Sets the cached-day insert trigger aside until `restore_cached_day_inserts`; the update trigger
// stays. Run both inside the bulk write's transaction, so that a rollback puts the trigger back
// as well. The error is SQLite's text.
// REQUIRES: the caller holds the `conn` lock, inside a transaction.
[[nodiscard]] Result<void> lift_cached_day_inserts(Connection& conn);

// Puts the trigger back. The error is SQLite's text.
// REQUIRES: the caller holds the `conn` lock, inside the same transaction.
[[nodiscard]] Result<void> restore_cached_day_inserts(Connection& conn);

}  // namespace quorlane::db
