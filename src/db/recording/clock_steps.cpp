#include "db/recording/clock_steps.hpp"

#include <algorithm>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "common/saturating.hpp"
#include "db/recording/interval_writer.hpp"

namespace quorlane::db {
namespace {

std::int64_t distance(std::int64_t a, std::int64_t b) {
  const std::int64_t d = saturating_sub(a, b);
  return d < 0 ? saturating_sub(0, d) : d;
}

std::int64_t wall_clock_of(const ClockReadings& now) {
  return saturating_sub(now.wall_ms, now.monotonic_ms);
}

// The step since the last reading (0 when within the tolerance); the reading becomes the last.
ClockNow take_step(Database& db) {
  ClockNow now{db.clock->read(), 0};
  auto frame = db.clock_frame->lock();
  const std::int64_t offset = wall_clock_of(now.readings);
  const std::int64_t step = saturating_sub(offset, frame->wall_minus_monotonic_ms);
  frame->wall_minus_monotonic_ms = offset;
  if (distance(step, 0) > kClockStepToleranceMs) now.step_ms = step;
  return now;
}

// The present on the wall clock as it stood before the step.
std::int64_t before_step(const ClockNow& now) {
  return saturating_sub(now.readings.wall_ms, now.step_ms);
}

// `wall_ms` on the wall clock before the step, with the monotonic time of that moment.
CloseTime at_old_wall_time(const ClockNow& now, std::int64_t wall_ms) {
  const std::int64_t earlier_by = saturating_sub(before_step(now), wall_ms);
  return CloseTime{wall_ms, saturating_sub(now.readings.monotonic_ms, earlier_by)};
}

// How the part of the open interval before the step ends.
enum class CutOff {
  kFinal,     // closed for good
  kKeptAside  // stored up to the split and kept as a StepCutPiece
};

// Stores the open interval's progress up to `at` and takes it out with its checkpoint state as a
// piece; none when its row does not hold it up to `at` (too short, or the write failed), so that
// the caller closes it as usual instead.
std::optional<StepCutPiece> cut_piece(Database& db, const CloseTime& at) {
  write_progress(db, ClockReadings{at.wall_ms, at.monotonic_ms});
  auto current = db.current_interval->lock();
  auto checkpoint = db.checkpoint->lock();
  if (!*current || !checkpoint->stored ||
      checkpoint->flushed_seconds != saturating_sub(at.wall_ms, (*current)->start_time) / 1000) {
    return std::nullopt;
  }
  StepCutPiece piece{**current, std::exchange(*checkpoint, CheckpointState{}), 0, 0};
  *current = std::nullopt;
  return piece;
}

std::vector<StepCutPiece> take_pieces(Database& db) {
  return std::exchange(db.clock_frame->lock()->cut_pieces, {});
}

// Ends the open interval at `split_ms`, a time on the wall clock as it stood before the step no
// later than its present, and opens it again at the same moment on the new wall clock. A final
// close gives the part before the step `reason` when there is one.
void restart_open_interval(Database& db, const ClockNow& now, std::int64_t split_ms, CutOff cut_off,
                           std::optional<std::string_view> reason) {
  std::optional<ActivityInterval> open = *db.current_interval->lock();
  if (!open) return;
  split_ms = std::clamp(split_ms, open->start_time, std::max(open->start_time, before_step(now)));
  const CloseTime at = at_old_wall_time(now, split_ms);
  std::optional<StepCutPiece> piece;
  if (cut_off == CutOff::kKeptAside) piece = cut_piece(db, at);
  if (!piece) {
    (void)take_pieces(db);
    finalize_current_interval(db, at, reason);
  }
  open->id = std::nullopt;
  open->start_time = open->end_time = saturating_add(split_ms, now.step_ms);
  open->duration_seconds = 0;
  if (piece) {
    piece->wall_minus_monotonic_ms = saturating_sub(wall_clock_of(now.readings), now.step_ms);
    piece->reopened_at_ms = open->start_time;
    auto frame = db.clock_frame->lock();
    // Earlier pieces count only while this one continues the interval reopened after them.
    if (!frame->cut_pieces.empty() &&
        frame->cut_pieces.back().reopened_at_ms != piece->interval.start_time) {
      frame->cut_pieces.clear();
    }
    frame->cut_pieces.push_back(std::move(*piece));
  }
  *db.current_interval->lock() = std::move(open);
}

// Moves what the store remembers in wall time into the new wall time.
void move_remembered_times(Database& db, const ClockNow& now) {
  if (auto idle_start = db.idle_start->lock(); *idle_start) {
    **idle_start = saturating_add(**idle_start, now.step_ms);
  }
  auto frame = db.clock_frame->lock();
  frame->run_started_ms = saturating_add(frame->run_started_ms, now.step_ms);
}

ClockNow follow(Database& db, const std::optional<Stamp>& event, CutOff cut_off,
                std::optional<std::string_view> reason) {
  const ClockNow now = take_step(db);
  if (now.step_ms == 0) return now;
  // The last wall time known to be right: the present on the old wall clock, or the event's own
  // time on it when that lies earlier, such as an idle start back-dated to the last input.
  std::int64_t split = before_step(now);
  if (event) {
    split = std::min(split, saturating_sub(now.in_present_wall_time(*event), now.step_ms));
  }
  restart_open_interval(db, now, split, cut_off, reason);
  move_remembered_times(db, now);
  return now;
}

}  // namespace

std::int64_t ClockNow::in_present_wall_time(const Stamp& stamp) const {
  if (!stamp.wall_minus_monotonic_ms) return stamp.wall_ms;
  const std::int64_t moved =
      saturating_sub(wall_clock_of(readings), *stamp.wall_minus_monotonic_ms);
  return saturating_add(stamp.wall_ms, moved);
}

ClockNow follow_clock(Database& db, std::optional<std::string_view> closing_reason) {
  (void)take_pieces(db);
  return follow(db, std::nullopt, CutOff::kFinal, closing_reason);
}

ClockNow follow_clock(Database& db, const Stamp& event,
                      std::optional<std::string_view> closing_reason) {
  return follow(db, event, closing_reason ? CutOff::kFinal : CutOff::kKeptAside, closing_reason);
}

ClockNow follow_clock_at_checkpoint(Database& db) {
  return follow(db, std::nullopt, CutOff::kKeptAside, std::nullopt);
}

void forget_pieces_before_step(Database& db) { (void)take_pieces(db); }

void end_pieces_before_step(Database& db, std::int64_t idle_from) {
  std::vector<StepCutPiece> pieces = take_pieces(db);
  if (pieces.empty()) return;
  {
    auto current = db.current_interval->lock();
    if (!*current || (*current)->start_time != pieces.back().reopened_at_ms ||
        idle_from >= (*current)->start_time) {
      return;
    }
  }
  const std::int64_t present_clock = db.clock_frame->lock()->wall_minus_monotonic_ms;
  const std::int64_t idle_from_monotonic = saturating_sub(idle_from, present_clock);
  const auto at_monotonic = [](std::int64_t monotonic_ms, std::int64_t wall_clock) {
    return CloseTime{saturating_add(monotonic_ms, wall_clock), monotonic_ms};
  };
  // The reopened interval first: its row may be the piece's own (merged), whose end the piece
  // then sets last.
  const std::int64_t reopened = pieces.back().reopened_at_ms;
  undo_current_interval(db, at_monotonic(saturating_sub(reopened, present_clock), present_clock));
  for (StepCutPiece& piece : std::views::reverse(pieces)) {
    const CloseTime at = at_monotonic(idle_from_monotonic, piece.wall_minus_monotonic_ms);
    const bool before_piece = at.wall_ms < piece.interval.start_time;
    {
      auto current = db.current_interval->lock();
      auto checkpoint = db.checkpoint->lock();
      *current = std::move(piece.interval);
      *checkpoint = piece.checkpoint;
    }
    finalize_current_interval(db, at, std::nullopt);
    if (!before_piece) return;
  }
}

}  // namespace quorlane::db
