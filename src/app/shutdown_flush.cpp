#include "app/shutdown_flush.hpp"

#include <atomic>
#include <iostream>
#include <mutex>
#include <string_view>

#include "common/deadline.hpp"
#include "db/intervals/row_span.hpp"
#include "db/recording/clock_steps.hpp"
#include "db/recording/interval_writer.hpp"
#include "enterprise/enterprise_upload.hpp"
#include "google_drive/drive_upload.hpp"
#include "google_drive/google_status.hpp"

namespace quorlane::app {
namespace {

constexpr std::string_view kShutdownReason = "shutdown";

// Set by the first flush, never cleared.
std::atomic<bool> shutdown_done{false};

}  // namespace

void shutdown_flush(db::Database& db, const platform::Platform& platform,
                    const google_drive::CloudConfig& cloud) {
  if (shutdown_done.exchange(true)) return;
  flush_within(db, enterprise::config_places(platform), cloud, kShutdownBudget);
}

void flush_within(db::Database& db, const enterprise::ConfigPlaces& places,
                  const google_drive::CloudConfig& cloud, std::chrono::milliseconds budget) {
  const Deadline deadline = std::chrono::steady_clock::now() + budget;
  {
    std::lock_guard events(*db.event_lock);
    const ClockReadings now = db::follow_clock(db, kShutdownReason).readings;
    db::finalize_current_interval(db, db::CloseTime{now.wall_ms, now.monotonic_ms},
                                  kShutdownReason);
  }
  // The next start then reads no row for the longest span.
  db::mark_row_spans(*db.conn->lock());
  // The uploads come after the close, so that they hold the interval that just ended; a failed
  // enterprise upload still lets the backup run in the time that is left.
  if (time_left(deadline).count() > 0) {
    enterprise::final_enterprise_upload(db, places, time_left(deadline));
  }
  if (google_drive::read_backup_schedule(db) != "on_exit" ||
      !google_drive::read_google_status(db).is_connected) {
    return;
  }
  // A backup the time left cannot hold stops there; the next exit or schedule tries again.
  if (time_left(deadline).count() == 0) {
    std::cerr << "The cloud backup at exit did not start: the exit's time ran out\n";
  } else if (auto sent = google_drive::upload_backup_to_drive(db, cloud, deadline); !sent) {
    std::cerr << "The cloud backup at exit did not finish: " << sent.error() << '\n';
  }
}

}  // namespace quorlane::app
