#pragma once
// Private copies of the per-day cache tables in a connection's temporary schema, for a start that
// cannot yet bring the file's cached days up to other programs' writes (see
// db/intervals/written_days.hpp). SQLite finds a table of the temporary schema before one of the
// same name in the file, so every read and build of a cached day on that connection reaches the
// copy: a day left out of it is missing, and the readers count it from its rows as they do any
// day not yet built. What is built into a copy is dropped with it.
// Thread: any, under the `conn` lock the caller holds; nothing here takes a lock.
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Makes the copies afresh, with the file's cached rows when `with_rows`, else empty. The error is
// SQLite's message; the copies are then gone.
[[nodiscard]] Result<void> shadow_cached_days(Connection& conn, bool with_rows);

// Drops the copies, if any, so that the file's tables are reached again. The error is SQLite's
// message.
[[nodiscard]] Result<void> drop_cache_shadows(Connection& conn);

}  // namespace quorlane::db
