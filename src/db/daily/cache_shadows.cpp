/*
 * Builds temporary copies of the per-day cache tables from their definitions in the file,
 * optionally filled with the file's rows. `shadow_cached_days` first drops any older copies, so
 * that each call starts afresh, and drops partly made copies when making them fails.
 */
#include "db/daily/cache_shadows.hpp"

#include <string>
#include <string_view>

#include "db/daily/cached_day_rows.hpp"
#include "db/sqlite/row_reader.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kCreateTable = "CREATE TABLE ";

// The table's definition in the file (its keys included, on which the builds' INSERT OR REPLACE
// rely), made a temporary one.
Result<std::string> temporary_definition(Connection& conn, std::string_view table) {
  auto stmt = conn.prepare("SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1");
  if (!stmt) return fail(stmt.error());
  stmt->bind(1, table);
  auto row = stmt->step();
  if (!row) return fail(row.error());
  // A table absent from the schema gives no row and is reported as missing rather than read.
  auto sql = *row ? read_text(*stmt, 0) : fail(std::string("no such table: ") + std::string(table));
  if (!sql) return fail(sql.error());
  // Only a definition starting exactly "CREATE TABLE " can be turned into a temporary one by
  // swapping that prefix, as "CREATE TABLE daily_app_cache (...)" becomes "CREATE TEMP TABLE
  // daily_app_cache (...)".
  if (!sql->starts_with(kCreateTable))
    return fail("unexpected definition of " + std::string(table));
  return "CREATE TEMP TABLE " + sql->substr(kCreateTable.size());
}

Result<void> make_shadows(Connection& conn, bool with_rows) {
  for (const std::string_view table : kCachedDayTables) {
    auto definition = temporary_definition(conn, table);
    if (!definition) return fail(definition.error());
    if (auto made = conn.exec_batch(*definition); !made) return made;
    if (!with_rows) continue;
    std::string copy = "INSERT INTO temp.";
    // The source is named as main.<table>: with the temporary copy already made, an unqualified
    // name would reach the copy itself.
    copy.append(table).append(" SELECT * FROM main.").append(table);
    if (auto copied = conn.exec_batch(copy); !copied) return copied;
  }
  return {};
}

}  // namespace

Result<void> shadow_cached_days(Connection& conn, bool with_rows) {
  if (auto dropped = drop_cache_shadows(conn); !dropped) return dropped;
  auto made = make_shadows(conn, with_rows);
  // The drop's own error is set aside so that the making error is the one returned.
  if (!made) (void)drop_cache_shadows(conn);
  return made;
}

Result<void> drop_cache_shadows(Connection& conn) {
  for (const std::string_view table : kCachedDayTables) {
    if (auto dropped = conn.exec_batch("DROP TABLE IF EXISTS temp." + std::string(table));
        !dropped) {
      return dropped;
    }
  }
  return {};
}

}  // namespace quorlane::db
