#include "db/database.hpp"

#include <utility>

namespace quorlane::db {

Database make_database(Connection conn, const Clock& clock) {
  Database db;
  db.conn = std::make_shared<Guarded<Connection>>(std::move(conn));
  db.current_interval = std::make_shared<Guarded<std::optional<ActivityInterval>>>();
  db.idle_start = std::make_shared<Guarded<std::optional<std::int64_t>>>();
  db.paused = std::make_shared<Guarded<bool>>(false);
  db.checkpoint = std::make_shared<Guarded<CheckpointState>>();
  db.event_lock = std::make_shared<std::mutex>();
  db.clock = &clock;
  db.write_failures = std::make_shared<WriteFailureLog>(clock);
  return db;
}

}  // namespace quorlane::db
