#pragma once
// The journal of the backup imports under way. A long import commits its rows in batches, so
// that the tracker and the page wait at most one batch. Each import has a run (import_runs; ids
// only grow, and a clear of the data does not restart them); each batch records the ids of the
// rows it added (import_rows) and, for each stored row it extends, the end and duration it gave
// (import_grown) beside what the row held apart from the imports under way (import_grown_base).
// Until the import ends well its rows stand on probation: other imports do not take them as
// stored, the tracker does not merge into them, the enterprise upload leaves them alone. A failed
// import deletes exactly its own rows and gives each row it extended what it holds without that
// import (its own earlier values, raised by what the tracker and the other imports gave it
// since); the next open does the same, newest import first, for imports a killed program left.
// Triggers stored in the file take a deleted row out of the journal and let the earlier values
// follow what any other writer gives an extended row, whoever writes the file. Clearing the data
// ends every run in the clear's transaction and counts the clear, so that an import under way
// learns of it and stops.
// Thread: any. Locks: none; the caller holds the `conn` lock unless said otherwise.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// The answer of an import under way when the data were cleared.
inline constexpr std::string_view kImportCleared =
    "Dữ liệu đã bị xóa trong lúc đang nhập bản sao lưu, nên việc nhập đã dừng lại";

// Where an import stands among the requests: how many times the data were cleared when it was
// accepted. A clear counted since ends it, whether or not it had begun.
struct ImportTicket {
  std::int64_t clears = 0;
};

// Puts the journal's triggers in the file when they are not there. The error is SQLite's text.
// REQUIRES: the schema is created.
[[nodiscard]] Result<void> track_import_journal(Connection& conn);

// How many times the data were cleared in this file, for an import to compare at each batch.
[[nodiscard]] Result<std::int64_t> clears_so_far(Connection& conn);

// Ends every run and empties the journal, and counts one more clear.
// REQUIRES: inside the clear's transaction, with the journal's delete trigger set aside by
// `lift_journal_deletes`, which this puts back.
[[nodiscard]] Result<void> end_all_imports(Connection& conn);

// Sets the journal's delete trigger aside for a delete of every row. The error is SQLite's text.
// REQUIRES: inside a transaction that ends with `end_all_imports`.
[[nodiscard]] Result<void> lift_journal_deletes(Connection& conn);

// Opens a run and answers its id. REQUIRES: inside the transaction of the import's first batch.
[[nodiscard]] Result<std::int64_t> begin_import_run(Connection& conn);

// True while run `import_id` is open (no clear ended it). REQUIRES: inside the batch's
// transaction.
[[nodiscard]] Result<bool> import_run_open(Connection& conn, std::int64_t import_id);

// Marks the writes of the open transaction, up to `end_import_writes`, as import `import_id`'s:
// the earlier values of the rows it extends do not follow them.
// REQUIRES: inside a transaction; `end_import_writes` before its commit.
[[nodiscard]] Result<void> begin_import_writes(Connection& conn, std::int64_t import_id);
[[nodiscard]] Result<void> end_import_writes(Connection& conn);

// Records that rows `first_id`..`last_id` were added by import `import_id`.
// REQUIRES: inside the batch's transaction that added exactly these rows.
[[nodiscard]] Result<void> record_added_rows(Connection& conn, std::int64_t import_id,
                                             std::int64_t first_id, std::int64_t last_id);

// Records that import `import_id` gives stored row `row_id` the end `end_time`, `duration`
// seconds and `end_reason` (the larger of what it gave before, when it extends the row again),
// and what the row holds apart from the imports under way, when no import under way has noted
// that yet. REQUIRES: inside the batch's transaction, before the row changes.
[[nodiscard]] Result<void> record_growth(Connection& conn, std::int64_t import_id,
                                         std::int64_t row_id, std::int64_t end_time,
                                         std::int64_t duration, std::string_view end_reason);

// Raises what row `row_id` holds apart from the imports under way to `end_time` and `duration`
// seconds, for a writer whose change the row's larger values hide (the tracker's checkpoint of a
// row an import extended further). Nothing when no import under way extended the row.
[[nodiscard]] Result<void> note_growth_outside_imports(Connection& conn, std::int64_t row_id,
                                                       std::int64_t end_time,
                                                       std::int64_t duration);

// The import ended well: its extensions become part of its rows' earlier values and its run
// ends, in one short transaction; its rows are then ordinary rows. Their entries in import_rows
// are forgotten by `forget_kept_rows`.
[[nodiscard]] Result<void> keep_import(Connection& conn, std::int64_t import_id);

// Forgets the entries of rows `first_id`..`last_id` kept by import `import_id` (one batch's).
// REQUIRES: `keep_import` succeeded for it.
[[nodiscard]] Result<void> forget_kept_rows(Connection& conn, std::int64_t import_id,
                                            std::int64_t first_id, std::int64_t last_id);

// Deletes a bounded number of the rows import `import_id` added (so that no lock hold grows with
// its size) and clears the cached days of their starts, adding those dates to `dates`, in one
// transaction. Once none is left, gives the rows it extended what they hold without it, clears
// their days and ends the run in the same way, and answers false. A run already ended (by a
// clear) answers false and changes nothing. A derived table that blocks the undo is built again
// from the rows, and the step retried once.
[[nodiscard]] Result<bool> undo_import_step(Connection& conn, std::int64_t import_id,
                                            std::set<std::string>& dates);

// Undoes every import that a killed program left unfinished, the one started last first, and
// forgets the entries of imports that ended well. Run at open, before the caches.
// REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<void> undo_unfinished_imports(Guarded<Connection>& conn);

}  // namespace quorlane::db
