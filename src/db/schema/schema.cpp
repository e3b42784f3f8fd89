/*
 * Holds the current layout of every table as one SQL batch that each open runs, plus the
 * import-key index, which is made separately. open_and_prepare runs create_schema first, before
 * upgrade_schema. prepare runs create_import_key_index after upgrade_schema, because the index
 * names device_name, and an old file only gains that column in add_platform_columns. Neither
 * function touches stored rows: every statement is guarded by IF NOT EXISTS or IF EXISTS.
 */
#include "db/schema/schema.hpp"

#include <string_view>

#include "db/sqlite/connection.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kSchemaBatch = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS activity_intervals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    start_time INTEGER NOT NULL,
    end_time INTEGER NOT NULL,
    duration_seconds INTEGER NOT NULL,
    os_platform TEXT NOT NULL DEFAULT 'windows',
    device_name TEXT NOT NULL DEFAULT 'Unknown',
    process_name TEXT NOT NULL,
    app_name TEXT NOT NULL,
    window_title TEXT NOT NULL,
    site_domain TEXT,
    category TEXT NOT NULL,
    window_state TEXT NOT NULL DEFAULT 'normal',
    monitor_count INTEGER NOT NULL DEFAULT 1,
    end_reason TEXT NOT NULL DEFAULT 'app_switch',
    is_idle INTEGER NOT NULL DEFAULT 0,
    sync_status INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_intervals_start ON activity_intervals(start_time);
CREATE INDEX IF NOT EXISTS idx_intervals_end ON activity_intervals(end_time);
CREATE INDEX IF NOT EXISTS idx_intervals_app ON activity_intervals(app_name);
CREATE INDEX IF NOT EXISTS idx_intervals_category ON activity_intervals(category);
CREATE INDEX IF NOT EXISTS idx_intervals_idle ON activity_intervals(is_idle);
CREATE TABLE IF NOT EXISTS app_settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS daily_summary_cache (
    date_str TEXT PRIMARY KEY,
    start_ms INTEGER NOT NULL,
    end_ms INTEGER NOT NULL,
    active_seconds INTEGER NOT NULL,
    idle_seconds INTEGER NOT NULL,
    top_app TEXT,
    categories_json TEXT NOT NULL,
    longest_core_streak_seconds INTEGER NOT NULL,
    day_type TEXT NOT NULL,
    focus_score REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS daily_app_cache (
    date_str TEXT NOT NULL,
    app_name TEXT NOT NULL,
    category TEXT NOT NULL,
    total_seconds INTEGER NOT NULL,
    session_count INTEGER NOT NULL,
    PRIMARY KEY (date_str, app_name)
);
CREATE TABLE IF NOT EXISTS daily_web_cache (
    date_str TEXT NOT NULL,
    domain TEXT NOT NULL,
    total_seconds INTEGER NOT NULL,
    PRIMARY KEY (date_str, domain)
);
CREATE TABLE IF NOT EXISTS daily_hour_cache (
    date_str TEXT NOT NULL,
    hour INTEGER NOT NULL,
    weekday INTEGER NOT NULL,
    active_seconds INTEGER,
    PRIMARY KEY (date_str, hour, weekday)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS row_span_mark (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    longest INTEGER NOT NULL,
    through_id INTEGER NOT NULL,
    through_start INTEGER
);
CREATE TABLE IF NOT EXISTS import_runs (
    import_id INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE TABLE IF NOT EXISTS import_rows (
    row_id INTEGER PRIMARY KEY,
    import_id INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS import_grown (
    row_id INTEGER NOT NULL,
    import_id INTEGER NOT NULL,
    end_time INTEGER NOT NULL,
    duration_seconds INTEGER NOT NULL,
    end_reason TEXT,
    PRIMARY KEY (row_id, import_id)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_import_grown_import ON import_grown(import_id);
CREATE TABLE IF NOT EXISTS import_grown_base (
    row_id INTEGER PRIMARY KEY,
    end_time INTEGER NOT NULL,
    duration_seconds INTEGER NOT NULL,
    end_reason TEXT,
    sync_status INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS import_writer (
    import_id INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS data_clears (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    clears INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS written_days (
    first_day INTEGER NOT NULL,
    last_day INTEGER NOT NULL,
    replaced INTEGER NOT NULL,
    PRIMARY KEY (first_day, last_day, replaced)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_daily_app_cache_date ON daily_app_cache(date_str);
CREATE INDEX IF NOT EXISTS idx_daily_web_cache_date ON daily_web_cache(date_str);
)sql";

}  // namespace

// Unlike the steps that follow it at open, a failure here fails the whole open in
// open_and_prepare.
Result<void> create_schema(Connection& conn) { return conn.exec_batch(kSchemaBatch); }

// prepare ignores a failure here; the import then works without the index. Both statements are
// idempotent, so running this at every open drops the older index once and afterwards keeps the
// new one.
Result<void> create_import_key_index(Connection& conn) {
  // The index of an earlier program (start, end, process, device) served the same lookup.
  return conn.exec_batch(
      "DROP INDEX IF EXISTS idx_intervals_identity;"
      "CREATE INDEX IF NOT EXISTS idx_intervals_import_key "
      "ON activity_intervals(start_time, process_name, device_name, end_time)");
}

}  // namespace quorlane::db
