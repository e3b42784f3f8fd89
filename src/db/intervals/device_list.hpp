#pragma once
// The stored rows counted per device and platform, kept in the table device_counts, so that the
// page's device filter reads one row per device instead of the whole history. Triggers stored in
// the file keep it, so that every writer counts its rows: this program's connections whatever
// their settings, an older build, the sqlite3 shell. Rows without a device name (NULL or empty)
// are not counted, as the grouped query over the rows leaves them out; a NULL platform is a group
// of its own, read as "windows". No write costs a walk over a device's rows: the group's largest
// end_time is read back (one index seek) only when its largest row shrinks or goes.
// Thread: any, under the `conn` lock the caller holds; nothing here takes a lock.
#include <cstdint>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Makes sure the table and its triggers are in the file as this build writes them; when they
// are not (a file never opened by this build, or one whose triggers another program dropped),
// builds them and fills the table from the rows, in one transaction. A file that holds them
// already costs one read of the schema. Also drops the list of an earlier build, whose own
// triggers lived only in its connections. The error is SQLite's message; the file is then left
// as it was and readers count the rows themselves.
// REQUIRES: the caller holds the `conn` lock, outside a transaction; activity_intervals has its
// device columns.
[[nodiscard]] Result<void> keep_device_list(Connection& conn);

// Builds the table and its triggers again from the rows, in one transaction. The error is
// SQLite's message; the file is then left as it was.
// REQUIRES: the caller holds the `conn` lock, outside a transaction.
[[nodiscard]] Result<void> count_devices_again(Connection& conn);

// The same within the caller's write transaction. The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock, inside a write transaction.
[[nodiscard]] Result<void> recount_devices(Connection& conn);

// True when the table may be read in place of counting the rows: its triggers are in the file
// as this build writes them, and the connection is not behind a REPLACE that another program made
// (see db/intervals/written_days.hpp). A failed read counts as not.
// REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] bool device_list_kept(Connection& conn);

// Sets the insert trigger aside for a bulk insert (a trigger makes every INSERT keep a statement
// journal) until `count_bulk_inserts` counts the rows and puts it back. Run both inside the bulk
// write's transaction, so that a rollback or a killed program puts the trigger back as well.
// The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock, inside a transaction.
[[nodiscard]] Result<void> lift_device_inserts(Connection& conn);

// Counts the rows of ids `first_id` to `last_id`, inserted while the insert trigger was set
// aside (a row changed since counts as it is now), and puts the trigger back. The error is
// SQLite's message.
// REQUIRES: the caller holds the `conn` lock, inside the transaction of `lift_device_inserts`,
// which inserted exactly those rows.
[[nodiscard]] Result<void> count_bulk_inserts(Connection& conn, std::int64_t first_id,
                                              std::int64_t last_id);

// Sets the delete trigger aside, for a delete of every row that should not cost a step per row.
// Run `count_no_devices` after the delete in the same transaction, so that a rollback puts the
// trigger back as well. The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock, inside a transaction.
[[nodiscard]] Result<void> lift_device_deletes(Connection& conn);

// Empties the table and puts the delete trigger back. The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock, inside the transaction of `lift_device_deletes`,
// after activity_intervals was emptied.
[[nodiscard]] Result<void> count_no_devices(Connection& conn);

}  // namespace quorlane::db
