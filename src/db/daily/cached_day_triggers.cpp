#include "db/daily/cached_day_triggers.hpp"

#include <string_view>

namespace quorlane::db {
namespace {

// Temporary, like the row-span triggers: this connection's writes only, nothing in the file.
// A row that changes, or is added on or before the last cached day, takes with it the cached
// day of its start (the database's local date): its figures no longer hold, and the next fill
// builds it again. The open interval of the evening before is the usual case: its row keeps
// growing after its day was cached.
constexpr std::string_view kDayChangeTriggers = R"sql(
CREATE TEMP TRIGGER IF NOT EXISTS quorlane_cached_day_update
    AFTER UPDATE OF start_time, end_time, duration_seconds, is_idle ON main.activity_intervals
    BEGIN
    DELETE FROM daily_summary_cache WHERE date_str BETWEEN
        date(MIN(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime') AND
        date(MAX(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_app_cache WHERE date_str BETWEEN
        date(MIN(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime') AND
        date(MAX(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_web_cache WHERE date_str BETWEEN
        date(MIN(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime') AND
        date(MAX(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_hour_cache WHERE date_str BETWEEN
        date(MIN(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime') AND
        date(MAX(OLD.start_time, NEW.start_time) / 1000, 'unixepoch', 'localtime');
    END;
CREATE TEMP TRIGGER IF NOT EXISTS quorlane_cached_day_insert
    AFTER INSERT ON main.activity_intervals
    WHEN date(NEW.start_time / 1000, 'unixepoch', 'localtime') <=
         (SELECT MAX(date_str) FROM daily_summary_cache)
    BEGIN
    DELETE FROM daily_summary_cache WHERE date_str = date(NEW.start_time / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_app_cache WHERE date_str = date(NEW.start_time / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_web_cache WHERE date_str = date(NEW.start_time / 1000, 'unixepoch', 'localtime');
    DELETE FROM daily_hour_cache WHERE date_str = date(NEW.start_time / 1000, 'unixepoch', 'localtime');
    END;
)sql";

}  // namespace

Result<void> track_cached_day_changes(Connection& conn) {
  return conn.exec_batch(kDayChangeTriggers);
}

Result<void> lift_cached_day_inserts(Connection& conn) {
  return conn.exec_batch("DROP TRIGGER IF EXISTS temp.quorlane_cached_day_insert");
}

}  // namespace quorlane::db
