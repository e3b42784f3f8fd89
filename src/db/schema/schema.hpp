#pragma once
// The database schema: the tables and the indexes every open makes sure of. Every statement
// uses IF NOT EXISTS, so running it on an existing file leaves its data alone.
// Thread: the caller holds the `conn` lock.
#include "common/result.hpp"

namespace quorlane::db {

class Connection;

// Switches the file to WAL with synchronous NORMAL and creates what is missing, as one batch that
// stops at the first failing statement. The error is SQLite's message for that statement (for
// example "file is not a database").
[[nodiscard]] Result<void> create_schema(Connection& conn);

// The index on an interval's start, process, device and end that the import seeks on to find the
// row an interval is. Made after the migrations: an old file gains its device column there. The
// error is SQLite's message.
[[nodiscard]] Result<void> create_import_key_index(Connection& conn);

}  // namespace quorlane::db
