#include "db/recording/clock_steps.hpp"

#include <algorithm>
#include <optional>

#include "common/saturating.hpp"
#include "db/recording/interval_writer.hpp"

namespace quorlane::db {
namespace {

std::int64_t distance(std::int64_t a, std::int64_t b) {
  const std::int64_t d = saturating_sub(a, b);
  return d < 0 ? saturating_sub(0, d) : d;
}

// The step since the last reading (0 when within the tolerance); the reading becomes the last.
std::int64_t take_step(Database& db, const ClockReadings& now) {
  auto frame = db.clock_frame->lock();
  const std::int64_t offset = saturating_sub(now.wall_ms, now.monotonic_ms);
  const std::int64_t step = saturating_sub(offset, frame->wall_minus_monotonic_ms);
  frame->wall_minus_monotonic_ms = offset;
  return distance(step, 0) > kClockStepToleranceMs ? step : 0;
}

// Ends the open interval at `split_ms`, a time on the wall clock as it stood before the step no
// later than its present, and opens it again at the same moment on the new wall clock.
void restart_open_interval(Database& db, const ClockNow& now, std::int64_t split_ms) {
  std::optional<ActivityInterval> open = *db.current_interval->lock();
  if (!open) return;
  const std::int64_t before_step = saturating_sub(now.readings.wall_ms, now.step_ms);
  split_ms = std::clamp(split_ms, open->start_time, std::max(open->start_time, before_step));
  const std::int64_t earlier_by = saturating_sub(before_step, split_ms);
  finalize_current_interval(
      db, CloseTime{split_ms, saturating_sub(now.readings.monotonic_ms, earlier_by)}, std::nullopt);
  open->id = std::nullopt;
  open->start_time = open->end_time = saturating_add(split_ms, now.step_ms);
  open->duration_seconds = 0;
  *db.current_interval->lock() = std::move(open);
}

}  // namespace

std::int64_t ClockNow::in_present_wall_time(std::int64_t stamp_ms) const {
  if (step_ms == 0) return stamp_ms;
  const std::int64_t before_step = saturating_sub(readings.wall_ms, step_ms);
  return distance(stamp_ms, before_step) < distance(stamp_ms, readings.wall_ms)
             ? saturating_add(stamp_ms, step_ms)
             : stamp_ms;
}

ClockNow follow_clock(Database& db, std::optional<std::int64_t> event_ms) {
  ClockNow now{db.clock->read(), 0};
  now.step_ms = take_step(db, now.readings);
  if (now.step_ms == 0) return now;
  // The last wall time known to be right: the present on the old wall clock, or the event's own
  // time on it when that lies earlier, such as an idle start back-dated to the last input.
  std::int64_t split = saturating_sub(now.readings.wall_ms, now.step_ms);
  if (event_ms) {
    split = std::min(split, saturating_sub(now.in_present_wall_time(*event_ms), now.step_ms));
  }
  restart_open_interval(db, now, split);
  if (auto idle_start = db.idle_start->lock(); *idle_start) {
    **idle_start = saturating_add(**idle_start, now.step_ms);
  }
  auto frame = db.clock_frame->lock();
  frame->run_started_ms = saturating_add(frame->run_started_ms, now.step_ms);
  return now;
}

}  // namespace quorlane::db
