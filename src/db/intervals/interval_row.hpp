#pragma once
// The row form of `ActivityInterval`: the column list every interval query selects, the mapping of
// one such row to the record, and the defaults that stand in for NULL in older rows and for keys
// missing from a backup. Thread: any; the mapping runs under the caller's `conn` lock.
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "db/intervals/activity_interval.hpp"
#include "db/sqlite/statement.hpp"

namespace quorlane::db {

// The 15 columns `map_interval_row` reads, in its order; queries put this in their SELECT list.
inline constexpr std::string_view kIntervalColumns =
    "id, start_time, end_time, duration_seconds, os_platform, device_name, process_name, "
    "app_name, window_title, site_domain, category, window_state, monitor_count, end_reason, "
    "is_idle";

// The platform written into rows this build records.
inline constexpr std::string_view kRecordingPlatform = "linux";

// Defaults of rows and backups that lack the value.
[[nodiscard]] std::string default_os_platform();   // "windows", as older files were recorded
[[nodiscard]] std::string current_device_name();   // this machine's device name
[[nodiscard]] std::string default_window_state();  // "normal"
[[nodiscard]] std::string default_end_reason();    // "app_switch"

// Inserts a new row from a record (its `id` is not used), sync_status 0: the row waits to be
// uploaded. Bound by `bind_new_row`.
inline constexpr std::string_view kInsertNewRow =
    "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, os_platform, "
    "device_name, process_name, app_name, window_title, site_domain, category, window_state, "
    "monitor_count, end_reason, is_idle, sync_status) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0)";

// Binds `interval`'s fields to the parameters of `kInsertNewRow`, its texts borrowed: the record
// must outlive the statement's run.
void bind_new_row(Statement& insert, const ActivityInterval& interval);

// Maps the current row of a query selecting `kIntervalColumns`. The record's `id` is always set.
// The error is the first column error met (reading columns 0 to 14 in order); it names the column.
// NULL os_platform, device_name, window_state, monitor_count and end_reason take the defaults
// above (monitor count 1); NULL site_domain is none; `is_idle` is true exactly when it holds 1.
[[nodiscard]] Result<ActivityInterval> map_interval_row(const Statement& row);

}  // namespace quorlane::db
