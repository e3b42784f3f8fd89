#pragma once
// The one-off fix that moves rows recorded under earlier category rules to the current categories
// and joins runs of adjacent rows of one activity. Whether it runs is decided by
// `run_startup_migrations`. Thread: the start-up thread; it takes `conn` itself, twice.
#include "common/guarded.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// The category script (old category names to the current ones, applications and sites to their
// categories, one stray sync window and idle periods of 20 minutes or more deleted), run in order
// until a statement fails; then the merge pass, which joins runs of rows at most 5 s apart with
// the same application, idle flag and (for browsers) site into their first row.
void fix_categories_and_merge_rows(Guarded<Connection>& conn);

}  // namespace quorlane::db
