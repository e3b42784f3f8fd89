#pragma once
// The file's mark of the schema as this program last knew it whole: its user_version holds the
// schema version (the cookie SQLite moves at every change of any table, index or trigger, whoever
// makes it). A start that finds the two apart knows that another program changed the schema
// since: a table replaced, a trigger dropped, a VACUUM. The program's own schema changes made
// inside its write transactions carry the mark along when it held before them.
// Thread: any, under the `conn` lock the caller holds; nothing here takes a lock.
#include <cstdint>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// The schema version, and whether the mark held it, when read.
struct SchemaMark {
  std::int64_t version = 0;
  bool held = false;
  bool unmarked = false;  // no mark was ever set (user_version 0)
};

// Reads both; a failed read counts as a mark that does not hold.
[[nodiscard]] SchemaMark read_schema_mark(Connection& conn);

// Marks the schema as it is now. The error is SQLite's message.
// REQUIRES: inside the write transaction whose checks found the schema whole.
[[nodiscard]] Result<void> mark_schema(Connection& conn);

// Carries the mark along a schema change of this program's own: when it held at `before`, read
// at the start of the same write transaction, it is set to the version now. The error is SQLite's
// message. REQUIRES: inside that write transaction.
[[nodiscard]] Result<void> follow_own_schema_change(Connection& conn, const SchemaMark& before);

}  // namespace quorlane::db
