#pragma once
// Runs one SQL statement of the program with its values bound as parameters ?1, ?2, ... in
// order, for the many writes whose only outcome of interest is success or SQLite's message, and
// for the reads of one integer; and runs a group of writes as one transaction.
// Thread: the caller holds the `conn` lock.
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"
#include "db/sqlite/schema_stamp.hpp"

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

// Prepares `sql`, binds `values` as `run_statement` does and answers the first column of its first
// row: none when there is no row or the value there is not an integer (NULL included). The error
// is SQLite's message.
template <typename... Values>
[[nodiscard]] Result<std::optional<std::int64_t>> query_integer(Connection& conn,
                                                                std::string_view sql,
                                                                const Values&... values) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return fail(stmt.error());
  int index = 0;
  (stmt->bind(++index, values), ...);
  auto row = stmt->step();
  if (!row) return fail(row.error());
  if (!*row || stmt->column_type(0) != SQLITE_INTEGER) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(stmt->column_int64(0));
}

// Runs `steps` (a callable returning Result<void>) inside BEGIN IMMEDIATE ... COMMIT: all of its
// writes take effect or none do (ROLLBACK when a step or the commit fails). A schema change the
// steps make carries the file's schema mark along (see db/sqlite/schema_stamp.hpp). The error is
// the failing step's or SQLite's message.
template <typename Steps>
[[nodiscard]] Result<void> run_in_transaction(Connection& conn, Steps steps) {
  if (auto begun = conn.exec_batch("BEGIN IMMEDIATE"); !begun) return begun;
  const SchemaMark before = read_schema_mark(conn);
  Result<void> done = steps();
  if (done) done = follow_own_schema_change(conn, before);
  if (done) done = conn.exec_batch("COMMIT");
  if (!done) (void)conn.exec_batch("ROLLBACK");
  return done;
}

}  // namespace quorlane::db
