#pragma once
// What is recorded as a whole: the start of the earliest interval, and wiping
// every interval with the day caches built from them. Thread: any. Locks: each
// function says which it takes.
#include <cstdint>
#include <optional>

#include "common/result.hpp"
#include "db/database.hpp"
#include "db/intervals/import_journal.hpp"

namespace quorlane::db {

// The smallest positive start_time of the stored intervals; none when there is
// none. The error is SQLite's text, or the column rule's when the value is not
// an integer. Takes `conn`. REQUIRES: `conn` not held by the caller.
[[nodiscard]] Result<std::optional<std::int64_t>> earliest_start_time(Database& db);

// The ticket of an import accepted now, in the order of requests: a clear accepted after it ends
// it. Takes no lock and reads no file.
[[nodiscard]] ImportTicket accept_import(const Database& db);

// Deletes every interval, the table's row counter, the day caches, the device counts, the notes
// of other programs' writes, the row-span mark and the journal of every import under way (which
// then stops, see db/intervals/interval_merge.hpp) in one transaction. On success the open
// interval, if any, restarts empty at the clock's time without a row, nothing is checkpointed and
// no idle start is remembered. The error is SQLite's text when the transaction failed; nothing is
// changed then. Takes `event_lock` for the whole call. REQUIRES: no lock of `db`
// held.
[[nodiscard]] Result<void> clear_recorded_data(Database& db);

}  // namespace quorlane::db
