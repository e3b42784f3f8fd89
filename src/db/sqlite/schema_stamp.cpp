#include "db/sqlite/schema_stamp.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quorlane::db {
namespace {

std::optional<std::int64_t> read_pragma(Connection& conn, std::string_view sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::nullopt;
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  return stmt->column_int64(0);
}

std::optional<std::int64_t> schema_version(Connection& conn) {
  return read_pragma(conn, "PRAGMA schema_version");
}

}  // namespace

SchemaMark read_schema_mark(Connection& conn) {
  const auto version = schema_version(conn);
  const auto mark = read_pragma(conn, "PRAGMA user_version");
  if (!version || !mark) return {};
  return SchemaMark{*version, *mark == *version, *mark == 0};
}

Result<void> mark_schema(Connection& conn) {
  const auto version = schema_version(conn);
  if (!version) return fail(std::string(sqlite3_errmsg(conn.handle())));
  // A pragma takes no parameter; the value is a number read from SQLite itself.
  return conn.exec_batch("PRAGMA user_version = " + std::to_string(*version));
}

Result<void> follow_own_schema_change(Connection& conn, const SchemaMark& before) {
  if (!before.held) return {};
  const auto version = schema_version(conn);
  if (version && *version == before.version) return {};
  return mark_schema(conn);
}

}  // namespace quorlane::db
