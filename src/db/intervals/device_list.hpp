#pragma once
// The stored rows counted per device and platform, kept in the table device_list as rows are
// written, so that the page's device filter reads one row per device instead of the whole
// history. Temporary triggers keep it on the writing connection (as they keep the row spans and
// the cached days); a bulk insert folds its rows in itself, and emptying the table empties it.
// The file holds the table and a flag saying it was filled from the rows once.
// Thread: any, under the `conn` lock the caller holds; nothing here takes a lock.
#include <cstdint>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Installs the connection's triggers that count inserted, updated and deleted rows, then fills
// the table from the stored rows when the file has never been filled. The error is SQLite's
// message; the table is then left unfilled and readers count the rows themselves.
// REQUIRES: the caller holds the `conn` lock; activity_intervals has its device columns.
[[nodiscard]] Result<void> keep_device_list(Connection& conn);

// True when the table may be read in place of counting the rows: it was filled and this
// connection keeps it (or another connection of this program does). A failed read counts as not.
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] bool device_list_kept(Connection& conn);

// Sets the insert trigger aside until `fold_device_inserts` puts it back, for a bulk insert: a
// trigger makes every INSERT keep a statement journal. Run both inside the bulk write's
// transaction, so that a rollback puts the trigger back as well. The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock, inside a transaction.
[[nodiscard]] Result<void> lift_device_inserts(Connection& conn);

// Counts the rows of ids `first_id` to `last_id`, inserted while the insert trigger was set
// aside, and puts the trigger back. The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock, inside the transaction of `lift_device_inserts`.
[[nodiscard]] Result<void> fold_device_inserts(Connection& conn, std::int64_t first_id,
                                               std::int64_t last_id);

// Deletes every row of activity_intervals and of the table, without a trigger firing per row.
// The error is SQLite's message for the rows' delete; the triggers are back either way.
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] Result<void> delete_all_rows(Connection& conn);

}  // namespace quorlane::db
