/*
 * Decides from two stored settings whether a "daily" or "weekly" cloud backup is due, and runs
 * that check in an endless loop. Each cycle reads the schedule and the last backup time afresh, so
 * a changed setting takes effect on the next check. The upload writes the last backup time only
 * when it succeeds.
 */
#include "google_drive/backup_scheduler.hpp"

#include "common/saturating.hpp"
#include "db/settings/settings.hpp"
#include "google_drive/cloud_settings.hpp"
#include "google_drive/drive_upload.hpp"
#include "google_drive/google_status.hpp"

namespace quorlane::google_drive {
namespace {

// The test is "greater than", so a backup becomes due once a full 86,400,000 ms have passed: last
// 0 with now 86,400,000 gives 86,400,000 > 86,399,999, so it is due.
constexpr std::int64_t kDailyAfterMs = 86'399'999;
constexpr std::int64_t kWeeklyAfterMs = 604'799'999;

}  // namespace

bool backup_due(std::string_view schedule, std::string_view last_backup_text, std::int64_t now_ms) {
  // A missing or unreadable time counts as 0, so a schedule that has never backed up is due on its
  // first check.
  const std::int64_t last = db::parse_stored_i64(last_backup_text).value_or(0);
  // A hostile stored time cannot overflow the difference.
  const std::int64_t since = saturating_sub(now_ms, last);
  if (schedule == "daily") return since > kDailyAfterMs;
  if (schedule == "weekly") return since > kWeeklyAfterMs;
  // Any other value, "on_exit" or empty included, is never due here.
  return false;
}

void backup_scheduler_cycle(db::Database& db, const CloudConfig& cloud) {
  const std::string schedule = read_backup_schedule(db);
  const std::string last = db::get_setting(*db.conn, kLastBackupTimeKey, "0");
  // The outcome is dropped. A failed upload leaves the stored time unchanged, so the next cycle
  // tries again.
  if (backup_due(schedule, last, db.clock->now_ms())) {
    (void)upload_backup_to_drive(db, cloud);
  }
}

void run_backup_scheduler(db::Database db, const CloudConfig& cloud, const SchedulerSleep& sleep) {
  for (;;) {
    // The loop sleeps before its first check, so nothing is uploaded during the first period after
    // start.
    sleep(kSchedulerPeriod);
    backup_scheduler_cycle(db, cloud);
  }
}

}  // namespace quorlane::google_drive
