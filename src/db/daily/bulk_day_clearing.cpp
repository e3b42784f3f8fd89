/*
 * Sets the cached-day insert trigger aside by dropping it, and puts it back through
 * `track_cached_day_changes`.
 */
#include "db/daily/bulk_day_clearing.hpp"

#include "db/daily/cached_day_triggers.hpp"

namespace quorlane::db {

Result<void> lift_cached_day_inserts(Connection& conn) {
  return conn.exec_batch("DROP TRIGGER IF EXISTS temp.quorlane_cached_day_insert");
}

Result<void> restore_cached_day_inserts(Connection& conn) { return track_cached_day_changes(conn); }

}  // namespace quorlane::db
