#pragma once
// The backup scheduler: every 900 s it reads the stored schedule and the time of the last backup
// afresh and runs the cloud upload when a "daily" or "weekly" backup is due. The schedule
// "on_exit", also a missing schedule, belongs to the shutdown flush.
// Thread: its own detached thread, started once by start-up. Locks: settings reads take `conn`
// for their own statements; the upload holds none across requests.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "db/database.hpp"
#include "google_drive/cloud_config.hpp"

namespace quorlane::google_drive {

inline constexpr std::chrono::seconds kSchedulerPeriod{900};

// True when `schedule` is exactly "daily" and more than 86,399,999 ms have passed since
// `last_backup_text` (a signed decimal; anything else counts as 0), or exactly "weekly" and more
// than 604,799,999 ms. A last time in the future is not due.
[[nodiscard]] bool backup_due(std::string_view schedule, std::string_view last_backup_text,
                              std::int64_t now_ms);

// One check: reads the settings and uploads when due, dropping the outcome.
void backup_scheduler_cycle(db::Database& db, const CloudConfig& cloud);

using SchedulerSleep = std::function<void(std::chrono::milliseconds)>;

// Thread body: forever, sleep 900 s through `sleep`, then one check. Does not return.
void run_backup_scheduler(db::Database db, const CloudConfig& cloud, const SchedulerSleep& sleep);

}  // namespace quorlane::google_drive
