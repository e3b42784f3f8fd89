#pragma once
// Notes kept in the file of the days each write of activity_intervals touched, whoever wrote it,
// so that a start catches up with what another program (the sqlite3 shell, a script, a sync
// tool) wrote between two runs: the cached days it touched are built again, the file's mark of
// the longest row span takes in the rows written on those days, and after a REPLACE over a stored
// row (an INSERT, or an UPDATE that gives a row the id of another), whose implicit delete fires no
// delete trigger on a connection without recursive triggers, the device list is counted again and
// the replaced row leaves the import journal. Triggers stored in the file (table written_days)
// write the notes in plain SQL, so that every connection runs them and none refuses them, a
// hardened one (trusted_schema off) included; a day is a UTC day number, whatever the writer's
// time zone. This program's connections clear and count what they write themselves: a temporary
// trigger of theirs drops each note their own writes would make, so that a note is only ever
// written by another program (or for a row replaced by its id, whose device only a count again
// can take out).
// A start that finds the triggers missing or altered, or the schema changed by another program
// since this program last knew it whole (see db/sqlite/schema_stamp.hpp: a table replaced under
// the same name, triggers dropped and made again), cannot trust the notes: it builds every cached
// day, the row-span mark and the device list again, then stores the triggers.
// A start that cannot take the write lock (another program holds it) falls behind: it reads the
// cached days from private copies that leave the noted days out (db/daily/cache_shadows.hpp), so
// that those days are counted from their rows, and catches up as soon as the lock is free.
// Thread: any, under the `conn` lock the caller holds; nothing here takes a lock.
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Makes this connection's writes leave no note: for the program's own connection, whose writes
// clear and count what they touch themselves. Nothing while the connection is behind the notes,
// when its own writes are noted like any other until the catch-up. The error is SQLite's message.
// REQUIRES: the schema exists.
[[nodiscard]] Result<void> leave_no_own_notes(Connection& conn);

// Brings the derived tables up to the notes in one write transaction, which reads the notes and
// deletes them, so that a note committed at any moment is either taken in now or kept for the
// next catch-up: the cached days from the first to the last local date of each noted span are
// deleted (the fill builds them again), the file's row span mark and this connection's bound are
// raised to the longest span of the rows starting on each noted first day, and the device list is
// counted again after a REPLACE. When the notes cannot be trusted, every cached day, the mark and
// the device list are built again instead. Then the triggers are stored as this build writes
// them and the schema marked. A connection behind the notes drops its private copies in the same
// transaction and leaves no own notes again. The error is SQLite's message; nothing is changed
// then. REQUIRES: outside a transaction; activity_intervals has every column of this build.
[[nodiscard]] Result<void> catch_up_with_written_days(Connection& conn);

// For a start whose catch-up failed: reads the notes, makes the private copies of the cached
// days without the noted ones (every one when the notes cannot be trusted), raises this
// connection's row span bound by the noted days' rows (or forgets the file's mark) and keeps the
// device list counted from the rows after a REPLACE, until `catch_up_with_written_days`
// succeeds. The error is SQLite's message; the cached days are then read as they are.
// REQUIRES: row spans tracked on this connection (`track_row_spans`).
[[nodiscard]] Result<void> fall_behind_written_days(Connection& conn);

// True while this connection is behind the notes (`fall_behind_written_days`).
[[nodiscard]] bool behind_written_days(Connection& conn);

// For a connection behind the notes: makes its private copies again when other notes were
// committed since they were made, so that their days are read from rows as well. Nothing
// otherwise. The error is SQLite's message.
[[nodiscard]] Result<void> follow_new_notes(Connection& conn);

// Sets the insert triggers aside for a bulk insert of new rows that clears their days and counts
// them itself (a trigger makes every INSERT keep a statement journal), until
// `note_inserts_again` puts them back. Run both inside the bulk write's transaction, so that a
// rollback puts them back as well. A connection behind the notes keeps them: its rows are noted.
// The error is SQLite's message.
// REQUIRES: inside a transaction.
[[nodiscard]] Result<void> lift_written_day_inserts(Connection& conn);
[[nodiscard]] Result<void> note_inserts_again(Connection& conn);

// Forgets every note, and a connection behind them catches up by it: for a clear of every row and
// every cached day, which leaves nothing to catch up with. The private copies go in the clear's
// transaction. The error is SQLite's message.
// REQUIRES: inside the clear's transaction, before it empties the cached days.
[[nodiscard]] Result<void> forget_written_days(Connection& conn);

// Marks this connection caught up after the transaction of `forget_written_days` committed.
void forgot_written_days(Connection& conn);

// Sets the delete trigger aside for a delete of every row, until `note_deletes_again` puts it
// back, in the same transaction. The error is SQLite's message.
// REQUIRES: inside a transaction.
[[nodiscard]] Result<void> lift_written_day_deletes(Connection& conn);
[[nodiscard]] Result<void> note_deletes_again(Connection& conn);

}  // namespace quorlane::db
