#pragma once
// Notes kept in the file of the days each write of activity_intervals touched, whoever wrote it,
// so that a start catches up with what another program (the sqlite3 shell, a script, a sync
// tool) wrote between two runs: the cached days it touched are built again, the file's mark of
// the longest row span takes in the rows written on those days, and after a REPLACE over a stored
// row, whose implicit delete fires no delete trigger on a connection without recursive triggers,
// the device list is counted again and the replaced row leaves the import journal. Triggers
// stored in the file (table written_days) write the notes, so they run on every connection; a
// day is a UTC day number, whatever the writer's time zone. This program's connections, which
// clear and count what they write themselves, are told apart by the SQL function of their row-span
// triggers and note nothing but a REPLACE; a start reads and clears the notes, so that a start
// after runs in which nothing else wrote reads an empty table.
// Thread: any, under the `conn` lock the caller holds; nothing here takes a lock.
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Makes sure the triggers are in the file as this build writes them. The error is SQLite's
// message; without them another program's writes go unnoticed, as before.
// REQUIRES: outside a transaction; activity_intervals has every column of this build.
[[nodiscard]] Result<void> keep_written_days(Connection& conn);

// Brings the derived tables up to the notes and clears them: the cached days from the first to
// the last local date of each noted span are deleted (the fill builds them again), the file's
// row span mark is raised to the longest span of the rows starting on each noted first day, and
// the device list is counted again when an insert met a stored row of its id. Nothing is read
// beyond that: no notes, no walk. The error is SQLite's message; the notes are then kept for the
// next start. REQUIRES: outside a transaction; before the row spans are taken up
// (`track_row_spans`).
[[nodiscard]] Result<void> catch_up_with_written_days(Connection& conn);

// Sets the insert triggers aside for a bulk insert of new rows that clears their days and counts
// them itself (a trigger makes every INSERT keep a statement journal), until
// `note_inserts_again` puts them back. Run both inside the bulk write's transaction, so that a
// rollback puts them back as well. The error is SQLite's message.
// REQUIRES: inside a transaction.
[[nodiscard]] Result<void> lift_written_day_inserts(Connection& conn);
[[nodiscard]] Result<void> note_inserts_again(Connection& conn);

// Forgets every note: for a clear of every row, which leaves nothing to catch up with. The error
// is SQLite's message.
[[nodiscard]] Result<void> forget_written_days(Connection& conn);

// Sets the delete trigger aside for a delete of every row, until `note_deletes_again` puts it
// back, in the same transaction. The error is SQLite's message.
// REQUIRES: inside a transaction.
[[nodiscard]] Result<void> lift_written_day_deletes(Connection& conn);
[[nodiscard]] Result<void> note_deletes_again(Connection& conn);

}  // namespace quorlane::db
