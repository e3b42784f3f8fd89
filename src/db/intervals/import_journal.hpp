#pragma once
// The journal of a running backup import. A long import commits its rows in batches, so that the
// tracker and the page wait at most one batch; each batch records the range of row ids it added
// in import_batches in the same transaction. Until the import ends well those rows stand on
// probation: a failed import deletes them, and the next open deletes those of an import that was
// killed, so that the store ends as it was before. The enterprise upload leaves them alone.
// Thread: any. Locks: none; the caller holds the `conn` lock unless said otherwise.
#include <cstdint>
#include <set>
#include <string>

#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Records that rows `first_id`..`last_id` were added by import `import_id` (the first id of its
// first batch). REQUIRES: inside the batch's transaction.
[[nodiscard]] Result<void> record_import_batch(Connection& conn, std::int64_t import_id,
                                               std::int64_t first_id, std::int64_t last_id);

// The import ended well: its rows become ordinary rows, in one short transaction.
[[nodiscard]] Result<void> keep_import(Connection& conn, std::int64_t import_id);

// Deletes the rows of one batch of import `import_id` (the one with the lowest first id; an
// import is undone a batch per call, so that no lock hold grows with its size), clears the
// cached days of their starts, adds those dates to `dates`, and forgets the batch, in one
// transaction. False when the import has no batch left.
[[nodiscard]] Result<bool> undo_import_batch(Connection& conn, std::int64_t import_id,
                                             std::set<std::string>& dates);

// Undoes every import that a killed program left unfinished. Run at open, before the caches.
// REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<void> undo_unfinished_imports(Guarded<Connection>& conn);

}  // namespace quorlane::db
