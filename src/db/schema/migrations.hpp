#pragma once
// Brings a database written by any earlier layout or earlier classification rules up to date,
// every time it is opened: three column migrations, six one-off data fixes (each guarded by its
// flag in app_settings so that it runs once per file) and the cache-format step. The daily caches
// are not completed here: a long history would keep the window from opening for seconds; the
// reports that read them build what is missing (see db/daily/daily_cache.hpp). Nothing here can
// fail the open: a step that fails is left for the next open and the next step runs. Thread: the
// start-up thread, before the handle is shared. Locks: each step takes `conn` for its own
// statements and releases it before it reads or writes a setting.
#include <string_view>

#include "db/database.hpp"

namespace quorlane::db {

// The steps that change the schema, in their fixed order: the columns of activity_intervals and
// of the summary cache, and the device list. `device_name` becomes the device of every row
// recorded before the device column existed.
// REQUIRES: `conn` not locked; no other thread holds a copy of `db`.
void upgrade_schema(Database& db, std::string_view device_name);

// The one-off data fixes and the cache-format step, in their fixed order.
// REQUIRES: `upgrade_schema` ran; `conn` not locked; no other thread holds a copy of `db`.
void run_startup_migrations(Database& db);

}  // namespace quorlane::db
