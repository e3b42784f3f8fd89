#include "db/daily/cached_day_triggers.hpp"

#include <string>
#include <string_view>

#include "db/daily/cached_day_rows.hpp"

namespace quorlane::db {
namespace {

// Deletes the cached days from the local date of instant `first` to that of instant `last`
// (SQL expressions in ms), in the database's own local time.
std::string delete_days(std::string_view first, std::string_view last) {
  std::string sql;
  for (const std::string_view table : kCachedDayTables) {
    sql.append("    DELETE FROM ").append(table).append(" WHERE date_str BETWEEN date((");
    sql.append(first).append(") / 1000, 'unixepoch', 'localtime') AND date((");
    sql.append(last).append(") / 1000, 'unixepoch', 'localtime');\n");
  }
  return sql;
}

// Temporary, like the row-span triggers: this connection's writes only, nothing in the file.
// A row that changes, or is added on or before the last cached day, takes with it the cached
// days from its start to its last instant (the database's local dates): their figures no longer
// hold, and the next fill builds them again. The open interval of the evening before is the
// usual case: its row keeps growing after its days were cached, into the next day as well.
std::string day_change_triggers() {
  std::string sql =
      "CREATE TEMP TRIGGER IF NOT EXISTS quorlane_cached_day_update\n"
      "    AFTER UPDATE OF start_time, end_time, duration_seconds, is_idle ON "
      "main.activity_intervals\n"
      "    BEGIN\n";
  sql += delete_days("MIN(OLD.start_time, NEW.start_time)",
                     "MAX(OLD.start_time, OLD.end_time - 1, NEW.start_time, NEW.end_time - 1)");
  sql +=
      "    END;\n"
      "CREATE TEMP TRIGGER IF NOT EXISTS quorlane_cached_day_insert\n"
      "    AFTER INSERT ON main.activity_intervals\n"
      "    WHEN date(NEW.start_time / 1000, 'unixepoch', 'localtime') <=\n"
      "         (SELECT MAX(date_str) FROM daily_summary_cache)\n"
      "    BEGIN\n";
  sql += delete_days("NEW.start_time", "MAX(NEW.start_time, NEW.end_time - 1)");
  sql += "    END;\n";
  return sql;
}

}  // namespace

Result<void> track_cached_day_changes(Connection& conn) {
  return conn.exec_batch(day_change_triggers());
}

Result<void> lift_cached_day_inserts(Connection& conn) {
  return conn.exec_batch("DROP TRIGGER IF EXISTS temp.quorlane_cached_day_insert");
}

}  // namespace quorlane::db
