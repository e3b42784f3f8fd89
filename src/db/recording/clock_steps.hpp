#pragma once
// Steps of the wall clock (set by the user, or by time sync after a machine kept the wrong time)
// must not turn into recorded time: they are noticed by comparing the wall clock with the
// monotonic clock at every tracker event, checkpoint pass, pause, data clearing and shutdown.
// On a step the open interval ends where the monotonic clock says it ends on the wall clock as it
// stood, and recording goes on from the new wall time; the run's start and a remembered idle start
// move with the step, so that both stay in the new wall time. Drift below the tolerance (time
// sync slewing the clock, a suspend, which the monotonic clock counts) is ordinary time.
// Thread: the callers of the store's event handling. Locks: see `follow_clock`.
#include <cstdint>
#include <optional>

#include "db/database.hpp"

namespace quorlane::db {

// How far the wall clock may drift from the monotonic clock between two readings before the
// difference counts as a step.
inline constexpr std::int64_t kClockStepToleranceMs = 3000;

// The present, as `follow_clock` read it.
struct ClockNow {
  ClockReadings readings;
  std::int64_t step_ms = 0;  // how far the wall clock was set since the last reading; 0 for none

  // A time stamped on the wall clock before a step that was only noticed now (its stamp lies
  // nearer the old wall time than the new one), moved into the new wall time; any other stamp
  // as it is.
  [[nodiscard]] std::int64_t in_present_wall_time(std::int64_t stamp_ms) const;
};

// Reads the clock and, when the wall clock stepped since the last reading, handles the step as
// the file comment says. The open interval is closed keeping every second its row counts, and
// reopened unchanged at the same moment on the new wall clock (its seconds start again from
// there). It closes at the present on the old wall clock, or, for a step noticed at an event
// stamped `event_ms`, at the event's own time when that lies earlier (an idle start back-dated to
// the last input), so that no time after the event becomes part of the interval.
// Takes `current_interval`, then the writer's cells (see `finalize_current_interval`), then
// `idle_start`, then `clock_frame`, one at a time.
// REQUIRES: `event_lock` held; no other cell of `db` held.
ClockNow follow_clock(Database& db, std::optional<std::int64_t> event_ms = std::nullopt);

}  // namespace quorlane::db
