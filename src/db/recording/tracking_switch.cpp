/*
 * Both calls hold event_lock throughout, so a pause or resume never interleaves with another
 * event; pause reads the clock before checking the flag and closes the interval at that reading.
 */
#include "db/recording/tracking_switch.hpp"

#include <mutex>
#include <optional>
#include <string_view>

#include "db/recording/clock_steps.hpp"
#include "db/recording/interval_writer.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kPausedReason = "paused";

}  // namespace

void pause_tracking(Database& db) {
  std::lock_guard events(*db.event_lock);
  const ClockNow now = follow_clock(db, kPausedReason);
  const bool was_paused = *db.paused->lock();
  if (!was_paused) {
    finalize_current_interval(db, CloseTime{now.readings.wall_ms, now.readings.monotonic_ms},
                              kPausedReason);
  }
  *db.idle_start->lock() = std::nullopt;
  *db.paused->lock() = true;
}

void resume_tracking(Database& db) {
  std::lock_guard events(*db.event_lock);
  if (!is_paused(db)) return;
  *db.current_interval->lock() = std::nullopt;
  db.checkpoint->lock()->stored = false;
  *db.idle_start->lock() = std::nullopt;
  *db.paused->lock() = false;
}

}  // namespace quorlane::db
