#pragma once
// The store handle shared by commands and worker threads: six separately shared, mutex-guarded
// cells. Copies share every cell. Lock order: `import_lock` first, then `event_lock`, then the
// small state cells (paused, idle_start, current_interval, checkpoint), the connection always
// innermost: no code takes another lock while it holds `conn`.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "common/clock.hpp"
#include "common/guarded.hpp"
#include "db/intervals/activity_interval.hpp"
#include "db/recording/write_failure_log.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// What the checkpoint has written of the open interval.
struct CheckpointState {
  bool stored = false;               // the open interval already has a row
  std::int64_t row_id = 0;           // that row's id
  std::int64_t flushed_seconds = 0;  // seconds of the open interval already counted in that row
  // The monotonic time of the pass that last wrote that row: a close that happened before it
  // (a back-dated idle start, an event handled late) ends the row earlier; one after it, with a
  // wall clock set back meanwhile, keeps what the row counts.
  std::int64_t flushed_monotonic_ms = 0;
  // What that row counted before the open interval joined it: the row counts this plus the
  // interval's seconds, whatever an import gave it meanwhile.
  std::int64_t row_base_seconds = 0;
};

// The part of the open interval before a step of the wall clock that a checkpoint pass or a
// tracker event noticed, stored up to the step. An idle start back-dated before the step may still
// end it earlier, as it would have ended the interval had the clock not stepped; kept only while
// the interval reopened after the step is still open (see db/recording/clock_steps.hpp).
struct StepCutPiece {
  ActivityInterval interval;  // on the wall clock before the step
  CheckpointState checkpoint;
  std::int64_t wall_minus_monotonic_ms = 0;  // that wall clock
  std::int64_t reopened_at_ms = 0;  // start of the interval reopened after it, on the new clock
};

// How the wall clock relates to the monotonic clock in this run, kept so that a step of the wall
// clock is noticed (see db/recording/clock_steps.hpp).
struct ClockFrame {
  std::int64_t wall_minus_monotonic_ms = 0;  // at the last reading
  // When this run opened the store, on the wall clock as it now stands: no idle period it
  // records starts earlier, since input before it belongs to an earlier run (or to no run).
  std::int64_t run_started_ms = 0;
  std::vector<StepCutPiece> cut_pieces;  // oldest first
};

struct Database {
  Shared<Connection> conn;
  Shared<std::optional<ActivityInterval>> current_interval;
  Shared<std::optional<std::int64_t>> idle_start;
  // True while the remembered `idle_start` came from input idleness and no lock or suspend has
  // followed it: only such a span may be stored when the user comes back. Locked right after
  // `idle_start`, and only while it is held.
  Shared<bool> idle_start_from_input;
  Shared<bool> paused;
  Shared<CheckpointState> checkpoint;
  // Taken only under `event_lock`, after every other small cell and before `conn`.
  Shared<ClockFrame> clock_frame;
  std::shared_ptr<std::mutex> event_lock;
  // Held by a backup import from its start to its end, so that imports of this store run one
  // after another: one running beside another would take the other's rows for provisional ones
  // and store the intervals they share twice.
  std::shared_ptr<std::mutex> import_lock;
  // How many times the data were cleared, as the file counts it (data_clears), set under the
  // `conn` lock by the open and by each clear; read without a lock when an import is accepted.
  std::shared_ptr<std::atomic<std::int64_t>> clears;
  // Where the store reads the time; the system clock in the program, a fixed one in tests.
  const Clock* clock = &SystemClock::instance();
  // Where the interval writer reports the writes it could not make.
  std::shared_ptr<WriteFailureLog> write_failures;
};

// Wraps an open connection in a handle with the initial cell values (nothing open, not paused,
// nothing checkpointed); the run starts at the clock's present time.
[[nodiscard]] Database make_database(Connection conn, const Clock& clock);

}  // namespace quorlane::db
