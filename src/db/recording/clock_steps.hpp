#pragma once
// Steps of the wall clock (set by the user, or by time sync after a machine kept the wrong time)
// must not turn into recorded time: they are noticed by comparing the wall clock with the
// monotonic clock at every tracker event, checkpoint pass, pause, data clearing and shutdown.
// On a step the open interval ends where the monotonic clock says it ends on the wall clock as it
// stood, and recording goes on from the new wall time; the run's start and a remembered idle start
// move with the step, so that both stay in the new wall time. Drift below the tolerance (time
// sync slewing the clock, a suspend, which the monotonic clock counts) is ordinary time.
// A tracker event names the wall clock it was stamped on, so its time is placed on the right side
// of a step by that, never by its nearness to either wall time: an idle start is back-dated on
// the clock the idle poll read, which may be the new one or the old one.
// Thread: the callers of the store's event handling. Locks: see each function.
#include <cstdint>
#include <optional>
#include <string_view>

#include "db/database.hpp"

namespace quorlane::db {

// How far the wall clock may drift from the monotonic clock between two readings before the
// difference counts as a step.
inline constexpr std::int64_t kClockStepToleranceMs = 3000;

// A time stamped by the tracker, and the wall clock it was read on (as wall minus monotonic time);
// none when unknown, which counts as the wall clock the store reads now.
struct Stamp {
  std::int64_t wall_ms = 0;
  std::optional<std::int64_t> wall_minus_monotonic_ms;
};

// The present, as a `follow_clock` function read it.
struct ClockNow {
  ClockReadings readings;
  std::int64_t step_ms = 0;  // how far the wall clock was set since the last reading; 0 for none

  // `stamp` on the wall clock as it now stands: moved by every step between the clock it was
  // read on and the present one. Never later than the present for a stamp read before it.
  [[nodiscard]] std::int64_t in_present_wall_time(const Stamp& stamp) const;
};

// Reads the clock and, when the wall clock stepped since the last reading, handles the step as
// the file comment says. The open interval is closed keeping every second its row counts, and
// reopened unchanged at the same moment on the new wall clock (its seconds start again from
// there). It closes at the present on the old wall clock, with `closing_reason` when given: the
// caller's own close (a pause, the shutdown) then ends the part before the step as well. Forgets
// the pieces kept aside (see `follow_clock_at_checkpoint`): the caller ends or
// replaces the open interval.
// Takes `clock_frame`, then `current_interval`, then the writer's cells (see
// `finalize_current_interval`), then `idle_start`, then `clock_frame`, one at a time.
// REQUIRES: `event_lock` held; no other cell of `db` held.
ClockNow follow_clock(Database& db, std::optional<std::string_view> closing_reason = std::nullopt);

// The same for a tracker event stamped `event`: the open interval closes at the event's own time
// when that lies earlier than the present (an idle start back-dated to the last input), so that
// no time after the event becomes part of the interval. The part before the step is kept aside as
// a checkpoint pass keeps it, so that an idle start back-dated before the step can still end it
// there; an event that closes the open interval with `closing_reason` (a lock, a suspend) closes
// that part for good with its reason instead.
ClockNow follow_clock(Database& db, const Stamp& event,
                      std::optional<std::string_view> closing_reason = std::nullopt);

// The same for a checkpoint pass, which knows nothing of the user's input: the part of the open
// interval before the step is stored up to the present on the old wall clock and kept aside (see
// `StepCutPiece`), so that an idle start back-dated before the step can still end it there.
ClockNow follow_clock_at_checkpoint(Database& db);

// Ends the pieces kept aside by checkpoint passes and events at `idle_from` (a time on the present
// wall clock, when input stopped), when that lies before the start of the interval reopened after
// the last step and that interval is still open: the reopened interval is undone (see
// `undo_current_interval`), and each piece ends at `idle_from` on its own wall clock (at its
// start when that is earlier), taking back the seconds stored past it. Afterwards no piece is
// kept.
// Takes `clock_frame`, then `current_interval`, then the writer's cells, one at a time.
// REQUIRES: `event_lock` held; no other cell of `db` held.
void end_pieces_before_step(Database& db, std::int64_t idle_from);

// Forgets the pieces kept aside: the interval they continue ended by a switch, and the one that
// follows it may open at the very moment it reopened.
// Takes `clock_frame`. REQUIRES: `event_lock` held; no other cell of `db` held.
void forget_pieces_before_step(Database& db);

}  // namespace quorlane::db
