#pragma once
// Runs one SQL statement of the program with its values bound as parameters ?1, ?2, ... in
// order, for the many writes whose only outcome of interest is success or SQLite's message.
// Thread: the caller holds the `conn` lock.
#include <string_view>

#include "common/result.hpp"
#include "db/connection.hpp"

namespace quorlane::db {

// Prepares `sql`, binds `values` (each a type Statement::bind takes) and runs it to completion.
// The error is SQLite's message for the prepare or the run.
template <typename... Values>
[[nodiscard]] Result<void> run_statement(Connection& conn, std::string_view sql,
                                         const Values&... values) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return fail(stmt.error());
  int index = 0;
  (stmt->bind(++index, values), ...);
  return stmt->run();
}

}  // namespace quorlane::db
