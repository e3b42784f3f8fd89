/*
 * Builds a Database that holds its connection and each piece of shared state (current interval,
 * idle start, pause flag, checkpoint, locks, clear counter) behind its own shared pointer. It
 * stores only the clock's address, so the clock must outlive the returned value.
 */
#include "db/database.hpp"

#include <utility>

namespace quorlane::db {

Database make_database(Connection conn, const Clock& clock) {
  Database db;
  db.conn = std::make_shared<Guarded<Connection>>(std::move(conn));
  db.current_interval = std::make_shared<Guarded<std::optional<ActivityInterval>>>();
  db.idle_start = std::make_shared<Guarded<std::optional<std::int64_t>>>();
  db.idle_start_from_input = std::make_shared<Guarded<bool>>(false);
  db.paused = std::make_shared<Guarded<bool>>(false);
  db.checkpoint = std::make_shared<Guarded<CheckpointState>>();
  db.event_lock = std::make_shared<std::mutex>();
  db.import_lock = std::make_shared<std::mutex>();
  db.clears = std::make_shared<std::atomic<std::int64_t>>(0);
  db.clock = &clock;
  db.write_failures = std::make_shared<WriteFailureLog>(clock);
  // Both offset and run start come from this one reading. For example, wall 1000 and monotonic 400
  // give an offset of 600.
  const ClockReadings now = clock.read();
  ClockFrame frame;
  frame.wall_minus_monotonic_ms = now.wall_ms - now.monotonic_ms;
  frame.run_started_ms = now.wall_ms;
  db.clock_frame = std::make_shared<Guarded<ClockFrame>>(std::move(frame));
  return db;
}

}  // namespace quorlane::db
