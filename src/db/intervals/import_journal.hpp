#pragma once
// The journal of a running backup import. A long import commits its rows in batches, so that the
// tracker and the page wait at most one batch; each batch records the range of row ids it added
// in import_batches in the same transaction, and for each stored row it extends, the values it
// replaced in import_extensions. Until the import ends well those rows stand on probation: a
// failed import deletes the rows it added and gives the extended ones back their old end, and
// the next open does the same for an import that was killed, so that the store ends as it was
// before. The enterprise upload leaves them alone.
// Thread: any. Locks: none; the caller holds the `conn` lock unless said otherwise.
#include <cstdint>
#include <set>
#include <string>

#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// An id for an import about to make its first change, unlike that of any import still running.
// REQUIRES: inside the transaction of that change.
[[nodiscard]] Result<std::int64_t> new_import_id(Connection& conn);

// Records that rows `first_id`..`last_id` were added by import `import_id`.
// REQUIRES: inside the batch's transaction.
[[nodiscard]] Result<void> record_import_batch(Connection& conn, std::int64_t import_id,
                                               std::int64_t first_id, std::int64_t last_id);

// Records the end, duration, end reason and upload mark of row `row_id` before import
// `import_id` extends it to `new_end`. A row extended again by the same import keeps the values
// it had first. REQUIRES: inside the batch's transaction, before the row changes.
[[nodiscard]] Result<void> record_extension(Connection& conn, std::int64_t import_id,
                                            std::int64_t row_id, std::int64_t new_end);

// The import ended well: its rows become ordinary rows, in one short transaction.
[[nodiscard]] Result<void> keep_import(Connection& conn, std::int64_t import_id);

// Deletes the rows of one batch of import `import_id` (the one with the lowest first id; an
// import is undone a batch per call, so that no lock hold grows with its size), clears the
// cached days of their starts, adds those dates to `dates`, and forgets the batch, in one
// transaction. Once no batch is left, gives the rows the import extended their old values (each
// only while it still ends where the import left it) in the same way, and answers false.
[[nodiscard]] Result<bool> undo_import_batch(Connection& conn, std::int64_t import_id,
                                             std::set<std::string>& dates);

// Undoes every import that a killed program left unfinished. Run at open, before the caches.
// REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<void> undo_unfinished_imports(Guarded<Connection>& conn);

}  // namespace quorlane::db
