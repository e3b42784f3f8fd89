#include "db/schema/migrations.hpp"

#include <cstdint>
#include <string>

#include "db/daily/cache_zone.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/daily/day_hour_cache.hpp"
#include "db/intervals/device_list.hpp"
#include "db/intervals/upload_rows.hpp"
#include "db/schema/category_fix.hpp"
#include "db/schema/data_fixes.hpp"
#include "db/settings/settings.hpp"
#include "db/sqlite/row_reader.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kCacheVersionKey = "cache_version";
constexpr std::string_view kCacheVersion = "3";

// Whether a one-off fix has run on this file.
enum class FlagState { kSet, kUnset, kUnreadable };

// Reads the flag directly rather than through get_setting, which cannot tell a missing key from
// a failed read: a fix that deletes or shortens rows must not run a second time only because its
// flag could not be read.
FlagState read_flag(Guarded<Connection>& cell, std::string_view key) {
  auto conn = cell.lock();
  auto stmt = conn->prepare("SELECT value FROM app_settings WHERE key = ?1");
  if (!stmt) return FlagState::kUnreadable;
  stmt->bind(1, key);
  auto row = stmt->step();
  if (!row) return FlagState::kUnreadable;
  if (!*row) return FlagState::kUnset;
  auto value = read_text(*stmt, 0);
  if (!value) return FlagState::kUnreadable;
  return *value == "1" ? FlagState::kSet : FlagState::kUnset;
}

// True when `table` has a column named exactly `column`; a pragma that cannot run counts as
// the column missing.
bool has_column(Connection& conn, std::string_view table, std::string_view column) {
  auto stmt = conn.prepare("SELECT name FROM pragma_table_info(?1)");
  if (!stmt) return false;
  stmt->bind(1, table);
  for (auto more = stmt->step(); more && *more; more = stmt->step()) {
    if (auto name = read_text(*stmt, 0); name && *name == column) return true;
  }
  return false;
}

// `text` as an SQL string literal, each ' doubled. Only for a column default, which SQLite
// cannot take as a bound parameter.
std::string sql_string_literal(std::string_view text) {
  std::string literal = "'";
  for (const char c : text) {
    literal += c;
    if (c == '\'') literal += '\'';
  }
  literal += '\'';
  return literal;
}

void add_platform_columns(Guarded<Connection>& cell, std::string_view device_name) {
  auto conn = cell.lock();
  if (has_column(*conn, "activity_intervals", "os_platform")) return;
  // Rows recorded before these columns existed come from this machine.
  const std::string batch =
      "ALTER TABLE activity_intervals ADD COLUMN os_platform TEXT NOT NULL DEFAULT " +
      sql_string_literal("windows") +
      ";"
      "ALTER TABLE activity_intervals ADD COLUMN device_name TEXT NOT NULL DEFAULT " +
      sql_string_literal(device_name) +
      ";"
      "ALTER TABLE activity_intervals ADD COLUMN window_state TEXT NOT NULL DEFAULT 'normal';"
      "ALTER TABLE activity_intervals ADD COLUMN monitor_count INTEGER NOT NULL DEFAULT 1;"
      "ALTER TABLE activity_intervals ADD COLUMN end_reason TEXT NOT NULL DEFAULT 'app_switch';"
      "CREATE INDEX IF NOT EXISTS idx_intervals_device ON activity_intervals(device_name);"
      "CREATE INDEX IF NOT EXISTS idx_intervals_platform ON activity_intervals(os_platform);";
  (void)run_in_transaction(*conn, [&] { return conn->exec_batch(batch); });
}

std::int64_t last_uploaded_row_id(Connection& conn) {
  auto stmt =
      conn.prepare("SELECT value FROM app_settings WHERE key = 'last_synced_enterprise_id'");
  if (!stmt) return 0;
  auto row = stmt->step();
  if (!row || !*row) return 0;
  auto value = read_text(*stmt, 0);
  return value ? parse_stored_i64(*value).value_or(0) : 0;
}

void add_sync_status_column(Guarded<Connection>& cell) {
  auto conn = cell.lock();
  if (!has_column(*conn, "activity_intervals", "sync_status")) {
    // Rows the organisation's server already has are marked uploaded in the same transaction,
    // so that a failure cannot leave them to be uploaded again.
    const std::int64_t uploaded = last_uploaded_row_id(*conn);
    (void)run_in_transaction(*conn, [&]() -> Result<void> {
      auto added = run_statement(
          *conn,
          "ALTER TABLE activity_intervals ADD COLUMN sync_status INTEGER NOT NULL DEFAULT 0");
      if (!added || uploaded <= 0) return added;
      return run_statement(*conn, "UPDATE activity_intervals SET sync_status = 1 WHERE id <= ?1",
                           uploaded);
    });
  }
  (void)run_statement(*conn,
                      "CREATE INDEX IF NOT EXISTS idx_intervals_sync ON "
                      "activity_intervals(sync_status, end_time)");
}

void add_context_switch_columns(Guarded<Connection>& cell) {
  auto conn = cell.lock();
  if (has_column(*conn, "daily_summary_cache", "context_switches_count")) return;
  // Each on its own: a cache that already has the rate column must still get the count column.
  (void)run_statement(*conn,
                      "ALTER TABLE daily_summary_cache ADD COLUMN context_switches_count INTEGER "
                      "NOT NULL DEFAULT 0");
  (void)run_statement(*conn,
                      "ALTER TABLE daily_summary_cache ADD COLUMN context_switching_rate REAL NOT "
                      "NULL DEFAULT 0.0");
}

void clear_caches(Guarded<Connection>& cell) { clear_daily_caches(*cell.lock()); }

enum class AfterFix { kRebuildCaches, kKeepCaches };

void run_flagged_fix(Database& db, std::string_view flag, void (*fix)(Guarded<Connection>&),
                     AfterFix after) {
  if (read_flag(*db.conn, flag) != FlagState::kUnset) return;
  fix(*db.conn);
  if (after == AfterFix::kRebuildCaches) clear_caches(*db.conn);
  (void)set_setting(*db.conn, flag, "1");
}

// Summary rows of days without seconds were written by an older cache format; the fill rebuilds
// what they stood for. Start-hour rows are derived from the rows alone and rebuilt whenever
// another format (an older program, which ignores them) may have written the caches since.
void update_cache_format(Database& db) {
  if (get_setting(*db.conn, kCacheVersionKey, "0") != kCacheVersion) {
    {
      auto conn = db.conn->lock();
      (void)run_statement(*conn,
                          "DELETE FROM daily_summary_cache WHERE active_seconds = 0 AND "
                          "idle_seconds = 0");
      (void)run_statement(*conn,
                          "DELETE FROM daily_summary_cache WHERE day_type = 'Offline Day' AND "
                          "active_seconds = 0");
      rebuild_start_hours(*conn);
    }
    (void)set_setting(*db.conn, kCacheVersionKey, kCacheVersion);
  }
}

}  // namespace

void upgrade_schema(Database& db, std::string_view device_name) {
  add_platform_columns(*db.conn, device_name);
  // Before the fixes, so that the rows they change are counted again. Without it the device list
  // counts the rows itself.
  (void)keep_device_list(*db.conn->lock());
  add_sync_status_column(*db.conn);
  add_context_switch_columns(*db.conn);
}

void run_startup_migrations(Database& db) {
  run_flagged_fix(db, "migrations_applied_v2_5_2", fix_vodo_names, AfterFix::kRebuildCaches);
  run_flagged_fix(db, "migrations_applied_v2_5_3", fix_vodo_category_and_tray_rows,
                  AfterFix::kRebuildCaches);
  run_flagged_fix(db, "migrations_applied_v1_2", fix_categories_and_merge_rows,
                  AfterFix::kKeepCaches);
  update_cache_format(db);
  drop_caches_of_other_zones(*db.conn);
  run_flagged_fix(db, "migrations_applied_v1_2_1", fix_stretched_rows, AfterFix::kRebuildCaches);
  run_flagged_fix(db, "migrations_applied_v1_3_0", fix_long_browser_rows, AfterFix::kRebuildCaches);
  run_flagged_fix(db, "migrations_applied_linux_v2_5_4", fix_desktop_rows,
                  AfterFix::kRebuildCaches);
}

}  // namespace quorlane::db
