#include "db/intervals/device_list.hpp"

#include <initializer_list>
#include <string>
#include <string_view>

#include "db/sqlite/row_reader.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kFilledKey = "device_list_filled";

// Counts NEW in its group.
constexpr std::string_view kCountNew = R"sql(
    INSERT INTO device_list (device_name, os_platform, interval_count, last_active_ms)
        VALUES (NEW.device_name, NEW.os_platform, 1, NEW.end_time)
        ON CONFLICT (device_name, os_platform) DO UPDATE SET
        interval_count = interval_count + 1,
        last_active_ms = MAX(last_active_ms, excluded.last_active_ms);
)sql";

// Takes OLD out of its group. The group's largest end_time is read back (through
// idx_intervals_device_end) only when its largest row shrinks or goes, so that no write costs a
// walk over the device's rows.
constexpr std::string_view kUncountOld = R"sql(
    DELETE FROM device_list WHERE device_name = OLD.device_name
        AND os_platform = OLD.os_platform AND interval_count <= 1;
    UPDATE device_list SET interval_count = interval_count - 1,
        last_active_ms = CASE WHEN OLD.end_time < last_active_ms THEN last_active_ms ELSE
            (SELECT MAX(end_time) FROM main.activity_intervals
             WHERE device_name = OLD.device_name AND os_platform = OLD.os_platform) END
        WHERE device_name = OLD.device_name AND os_platform = OLD.os_platform;
)sql";

std::string trigger(std::string_view name, std::string_view event,
                    std::initializer_list<std::string_view> steps) {
  std::string sql = "CREATE TEMP TRIGGER IF NOT EXISTS ";
  sql.append(name).append(" AFTER ").append(event).append(" ON main.activity_intervals BEGIN");
  for (const std::string_view step : steps) sql.append(step);
  return sql.append("END;");
}

constexpr std::string_view kDropInsertTrigger =
    "DROP TRIGGER IF EXISTS temp.quorlane_device_insert";
constexpr std::string_view kDropDeleteTrigger =
    "DROP TRIGGER IF EXISTS temp.quorlane_device_delete";

constexpr std::string_view kEndIndex =
    "CREATE INDEX IF NOT EXISTS idx_intervals_device_end ON "
    "activity_intervals(device_name, os_platform, end_time)";

// WHERE true: an INSERT ... SELECT with an upsert needs a clause before ON CONFLICT.
constexpr std::string_view kFoldRows =
    "INSERT INTO device_list (device_name, os_platform, interval_count, last_active_ms) "
    "SELECT device_name, os_platform, COUNT(*), MAX(end_time) FROM main.activity_intervals "
    "WHERE id BETWEEN ?1 AND ?2 GROUP BY device_name, os_platform "
    "ON CONFLICT (device_name, os_platform) DO UPDATE SET "
    "interval_count = interval_count + excluded.interval_count, "
    "last_active_ms = MAX(last_active_ms, excluded.last_active_ms)";

constexpr std::string_view kFill =
    "INSERT INTO device_list (device_name, os_platform, interval_count, last_active_ms) "
    "SELECT device_name, os_platform, COUNT(*), MAX(end_time) FROM main.activity_intervals "
    "GROUP BY device_name, os_platform";

constexpr std::string_view kSetFilled =
    "INSERT OR REPLACE INTO app_settings (key, value) VALUES (?1, '1')";
constexpr std::string_view kForgetFilled = "DELETE FROM app_settings WHERE key = ?1";
constexpr std::string_view kReadFilled = "SELECT value = '1' FROM app_settings WHERE key = ?1";

// Without its triggers nothing keeps the table in this run: readers count the rows until a
// later start fills it again.
Result<void> install_triggers(Connection& conn) {
  auto installed = conn.exec_batch(trigger("quorlane_device_update",
                                           "UPDATE OF device_name, os_platform, end_time",
                                           {kUncountOld, kCountNew}));
  if (installed) {
    installed = conn.exec_batch(trigger("quorlane_device_delete", "DELETE", {kUncountOld}));
  }
  if (installed) {
    installed = conn.exec_batch(trigger("quorlane_device_insert", "INSERT", {kCountNew}));
  }
  if (!installed) (void)run_statement(conn, kForgetFilled, kFilledKey);
  return installed;
}

Result<void> fill(Connection& conn) {
  return run_in_transaction(conn, [&]() -> Result<void> {
    if (auto emptied = run_statement(conn, "DELETE FROM device_list"); !emptied) return emptied;
    if (auto filled = run_statement(conn, kFill); !filled) return filled;
    return run_statement(conn, kSetFilled, kFilledKey);
  });
}

}  // namespace

Result<void> keep_device_list(Connection& conn) {
  if (auto indexed = run_statement(conn, kEndIndex); !indexed) {
    (void)run_statement(conn, kForgetFilled, kFilledKey);
    return indexed;
  }
  if (auto installed = install_triggers(conn); !installed) return installed;
  if (device_list_kept(conn)) return {};
  return fill(conn);
}

bool device_list_kept(Connection& conn) {
  auto stmt = conn.prepare(kReadFilled);
  if (!stmt) return false;
  stmt->bind(1, kFilledKey);
  auto row = stmt->step();
  return row && *row && stmt->column_int64(0) == 1;
}

Result<void> lift_device_inserts(Connection& conn) { return conn.exec_batch(kDropInsertTrigger); }

Result<void> fold_device_inserts(Connection& conn, std::int64_t first_id, std::int64_t last_id) {
  if (first_id <= last_id) {
    if (auto folded = run_statement(conn, kFoldRows, first_id, last_id); !folded) return folded;
  }
  return install_triggers(conn);
}

Result<void> delete_all_rows(Connection& conn) {
  // A delete trigger would cost a step per row, where the plain delete empties the table whole.
  auto deleted = run_in_transaction(conn, [&]() -> Result<void> {
    if (auto lifted = conn.exec_batch(kDropDeleteTrigger); !lifted) return lifted;
    if (auto rows = run_statement(conn, "DELETE FROM activity_intervals"); !rows) return rows;
    return run_statement(conn, "DELETE FROM device_list");
  });
  (void)install_triggers(conn);
  return deleted;
}

}  // namespace quorlane::db
