#include "db/sqlite/stored_triggers.hpp"

#include <string>

#include "db/sqlite/row_reader.hpp"

namespace quorlane::db {

bool trigger_stored_as(Connection& conn, std::string_view name, std::string_view sql) {
  auto stmt = conn.prepare(
      "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?1 "
      "AND tbl_name = 'activity_intervals'");
  if (!stmt) return false;
  stmt->bind(1, name);
  if (!stmt->step().value_or(false)) return false;
  auto stored = read_text(*stmt, 0);
  return stored && *stored == sql;
}

Result<void> drop_stored_trigger(Connection& conn, std::string_view name) {
  return conn.exec_batch("DROP TRIGGER IF EXISTS main." + std::string(name));
}

}  // namespace quorlane::db
