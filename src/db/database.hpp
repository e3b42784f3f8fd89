#pragma once
// The store handle shared by commands and worker threads: six separately shared, mutex-guarded
// cells. Copies share every cell. Lock order: `event_lock` first, then the small state cells
// (paused, idle_start, current_interval, checkpoint), the connection always innermost: no code
// takes another lock while it holds `conn`.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "common/clock.hpp"
#include "common/guarded.hpp"
#include "db/activity_interval.hpp"
#include "db/connection.hpp"
#include "db/write_failure_log.hpp"

namespace quorlane::db {

// What the checkpoint has written of the open interval.
struct CheckpointState {
  bool stored = false;               // the open interval already has a row
  std::int64_t row_id = 0;           // that row's id
  std::int64_t flushed_seconds = 0;  // seconds of the open interval already counted in that row
};

struct Database {
  Shared<Connection> conn;
  Shared<std::optional<ActivityInterval>> current_interval;
  Shared<std::optional<std::int64_t>> idle_start;
  Shared<bool> paused;
  Shared<CheckpointState> checkpoint;
  std::shared_ptr<std::mutex> event_lock;
  // Where the store reads the time; the system clock in the program, a fixed one in tests.
  const Clock* clock = &SystemClock::instance();
  // Where the interval writer reports the writes it could not make.
  std::shared_ptr<WriteFailureLog> write_failures;
};

// Wraps an open connection in a handle with the initial cell values (nothing open, not paused,
// nothing checkpointed).
[[nodiscard]] Database make_database(Connection conn, const Clock& clock);

}  // namespace quorlane::db
