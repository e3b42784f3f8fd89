/*
 * Keeps a device_counts table that holds, for each named device and platform, how many interval
 * rows exist and the latest end time among them; four triggers on activity_intervals keep it
 * current. keep_device_list reuses the table when its triggers match this build's text and no
 * recount is noted; otherwise it rebuilds the table from every row inside a transaction. Bulk
 * paths lift one trigger and make up for it afterwards: lift_device_inserts, then
 * count_bulk_inserts for the id range added; lift_device_deletes, then count_no_devices, which
 * empties the counts.
 */
#include "db/intervals/device_list.hpp"

#include <array>
#include <string_view>

#include "db/sqlite/run_statement.hpp"
#include "db/sqlite/stored_triggers.hpp"

namespace quorlane::db {
namespace {

// A NULL platform cannot sit in the primary key, so it is stored as '' with platform_missing set;
// a NULL platform and an empty one therefore stay separate groups.
constexpr std::string_view kTable = R"sql(
CREATE TABLE device_counts (
    device_name TEXT NOT NULL,
    platform_missing INTEGER NOT NULL,
    os_platform TEXT NOT NULL,
    interval_count INTEGER NOT NULL,
    last_active_ms INTEGER,
    PRIMARY KEY (device_name, platform_missing, os_platform)
) WITHOUT ROWID)sql";

// Matches the group a row belongs to, using the same NULL-to-empty mapping as the stored key.
#define GROUP_OF(ROW)                                              \
  "device_name = " ROW ".device_name AND platform_missing = (" ROW \
  ".os_platform IS NULL) AND os_platform = COALESCE(" ROW ".os_platform, '')"

// Rows with a NULL or empty device name are never counted.
#define NAMED(ROW) ROW ".device_name IS NOT NULL AND " ROW ".device_name != ''"

// The group's largest end, read through idx_intervals_device_end; the kept one when the group
// has no row left to read (the count then drops to none and the group goes).
#define LARGEST_END(ROW)                                                            \
  "COALESCE((SELECT MAX(end_time) FROM activity_intervals WHERE device_name = " ROW \
  ".device_name AND os_platform IS " ROW ".os_platform), last_active_ms)"

// Adds one to the row's group, creating the group with the row's end when it is absent; the latest
// end only grows here.
#define COUNT_NEW \
  "INSERT INTO device_counts (device_name, platform_missing, os_platform, interval_count, " \
  "last_active_ms) SELECT NEW.device_name, NEW.os_platform IS NULL, "                       \
  "COALESCE(NEW.os_platform, ''), 1, NEW.end_time WHERE " NAMED("NEW")                      \
  " ON CONFLICT DO UPDATE SET interval_count = interval_count + 1, "                        \
  "last_active_ms = MAX(last_active_ms, excluded.last_active_ms);"

// Removes one from the old row's group, recomputing the latest end only when the removed row could
// have held it, then deletes a group that reached zero. Example: with a group's latest end at 500,
// deleting a row ending at 300 keeps 500; deleting a row ending at 500 recomputes the latest end
// from the rows left, or keeps 500 if none remain, and the group then goes at zero.
#define UNCOUNT_OLD \
  "UPDATE device_counts SET interval_count = interval_count - 1, last_active_ms = CASE "   \
  "WHEN OLD.end_time < last_active_ms THEN last_active_ms ELSE " LARGEST_END("OLD")        \
  " END WHERE " GROUP_OF("OLD") "; DELETE FROM device_counts WHERE " GROUP_OF("OLD")       \
  " AND interval_count <= 0;"

constexpr std::string_view kInsertTrigger =
    "CREATE TRIGGER device_counts_insert AFTER INSERT ON activity_intervals BEGIN " COUNT_NEW
    " END";

// Rows without a device name were never counted, so deleting them changes nothing.
constexpr std::string_view kDeleteTrigger =
    "CREATE TRIGGER device_counts_delete AFTER DELETE ON activity_intervals WHEN " NAMED(
        "OLD") " BEGIN " UNCOUNT_OLD " END";

// A row that changes group leaves the old one and joins the new one.
constexpr std::string_view kMoveTrigger =
    "CREATE TRIGGER device_counts_move AFTER UPDATE OF device_name, os_platform, end_time ON "
    "activity_intervals WHEN OLD.device_name IS NOT NEW.device_name OR OLD.os_platform IS NOT "
    "NEW.os_platform BEGIN " UNCOUNT_OLD " " COUNT_NEW " END";

// A row that stays in its group moves only the group's last activity.
constexpr std::string_view kEndTrigger =
    "CREATE TRIGGER device_counts_end AFTER UPDATE OF end_time ON activity_intervals WHEN "
    "OLD.device_name IS NEW.device_name AND OLD.os_platform IS NEW.os_platform AND "
    "OLD.end_time IS NOT NEW.end_time AND " NAMED("NEW")
    " BEGIN UPDATE device_counts SET last_active_ms = CASE WHEN NEW.end_time >= last_active_ms "
    "THEN NEW.end_time WHEN OLD.end_time < last_active_ms THEN last_active_ms ELSE " LARGEST_END(
        "NEW") " END WHERE " GROUP_OF("NEW") "; END";

#undef COUNT_NEW
#undef UNCOUNT_OLD
#undef LARGEST_END
#undef NAMED
#undef GROUP_OF

struct Trigger {
  std::string_view name;
  std::string_view sql;
};

// Order matters: lift_device_inserts uses the first entry and lift_device_deletes the second.
constexpr std::array kTriggers = {
    Trigger{"device_counts_insert", kInsertTrigger},
    Trigger{"device_counts_delete", kDeleteTrigger},
    Trigger{"device_counts_move", kMoveTrigger},
    Trigger{"device_counts_end", kEndTrigger},
};

// Serves LARGEST_END's lookup of a group's largest remaining end.
constexpr std::string_view kEndIndex =
    "CREATE INDEX IF NOT EXISTS idx_intervals_device_end ON "
    "activity_intervals(device_name, os_platform, end_time)";

// Counts every named row from scratch, one group per device and platform; with no intervals, no
// groups are made.
constexpr std::string_view kFill =
    "INSERT INTO device_counts (device_name, platform_missing, os_platform, interval_count, "
    "last_active_ms) SELECT device_name, os_platform IS NULL, COALESCE(os_platform, ''), "
    "COUNT(*), MAX(end_time) FROM activity_intervals "
    "WHERE device_name IS NOT NULL AND device_name != '' GROUP BY device_name, os_platform";

// WHERE before ON CONFLICT: an INSERT ... SELECT with an upsert needs it.
constexpr std::string_view kCountRange =
    "INSERT INTO device_counts (device_name, platform_missing, os_platform, interval_count, "
    "last_active_ms) SELECT device_name, os_platform IS NULL, COALESCE(os_platform, ''), "
    "COUNT(*), MAX(end_time) FROM activity_intervals WHERE id BETWEEN ?1 AND ?2 AND "
    "device_name IS NOT NULL AND device_name != '' GROUP BY device_name, os_platform "
    "ON CONFLICT DO UPDATE SET interval_count = interval_count + excluded.interval_count, "
    "last_active_ms = MAX(last_active_ms, excluded.last_active_ms)";

// The list of an earlier build, kept by triggers of its connections only.
constexpr std::string_view kDropEarlierList =
    "DROP TABLE IF EXISTS device_list; "
    "DELETE FROM app_settings WHERE key = 'device_list_filled'";

// Returns false when the query cannot be prepared or stepped, as well as when the table is absent.
bool has_table(Connection& conn) {
  auto stmt =
      conn.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'device_counts'");
  return stmt && stmt->step().value_or(false);
}

}  // namespace

// The index is made before anything else; a failure to drop the earlier list is ignored. When the
// kept table is current, nothing is recounted.
Result<void> keep_device_list(Connection& conn) {
  if (auto indexed = run_statement(conn, kEndIndex); !indexed) return indexed;
  (void)conn.exec_batch(kDropEarlierList);
  if (device_list_kept(conn)) return {};
  return count_devices_again(conn);
}

// Wraps recount_devices in one transaction, so a failure midway is rolled back.
Result<void> count_devices_again(Connection& conn) {
  return run_in_transaction(conn, [&] { return recount_devices(conn); });
}

// Has no transaction of its own; count_devices_again supplies one. Drops the four triggers and the
// table, recreates the table, fills it from every stored row, then recreates the triggers with
// this build's text, which device_list_kept compares against.
Result<void> recount_devices(Connection& conn) {
  for (const Trigger& trigger : kTriggers) {
    if (auto dropped = drop_stored_trigger(conn, trigger.name); !dropped) return dropped;
  }
  if (auto dropped = conn.exec_batch("DROP TABLE IF EXISTS device_counts"); !dropped) {
    return dropped;
  }
  if (auto made = conn.exec_batch(kTable); !made) return made;
  if (auto filled = run_statement(conn, kFill); !filled) return filled;
  for (const Trigger& trigger : kTriggers) {
    if (auto made = conn.exec_batch(trigger.sql); !made) return made;
  }
  return {};
}

// The list is not kept when the connection's notes ask for a device recount, when the table is
// missing, or when any trigger's stored text differs from this build's.
bool device_list_kept(Connection& conn) {
  if (conn.notes_behind().count_devices) return false;
  if (!has_table(conn)) return false;
  for (const Trigger& trigger : kTriggers) {
    if (!trigger_stored_as(conn, trigger.name, trigger.sql)) return false;
  }
  return true;
}

Result<void> lift_device_inserts(Connection& conn) {
  return drop_stored_trigger(conn, kTriggers[0].name);
}

// Adds the rows with ids from first_id to last_id into their groups, on top of the existing
// counts, then recreates the insert trigger; first_id > last_id counts nothing but still restores
// the trigger.
Result<void> count_bulk_inserts(Connection& conn, std::int64_t first_id, std::int64_t last_id) {
  if (first_id <= last_id) {
    if (auto counted = run_statement(conn, kCountRange, first_id, last_id); !counted) {
      return counted;
    }
  }
  return conn.exec_batch(kInsertTrigger);
}

Result<void> lift_device_deletes(Connection& conn) {
  return drop_stored_trigger(conn, kTriggers[1].name);
}

// Drops every group, then recreates the delete trigger.
Result<void> count_no_devices(Connection& conn) {
  if (auto emptied = run_statement(conn, "DELETE FROM device_counts"); !emptied) return emptied;
  return conn.exec_batch(kDeleteTrigger);
}

}  // namespace quorlane::db
