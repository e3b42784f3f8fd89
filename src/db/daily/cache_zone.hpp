#pragma once
// The per-day caches hold local days and local start hours, so they are only good in the time zone
// that built them. The zone's name is remembered in the settings table, and each cached day keeps
// its window, which holds the offsets the zone gives that day. A start in another zone drops what
// no longer holds; the background warm-up builds those days again, and until then the reports
// read their rows.
// Thread: start-up, before the handle is shared. Locks: takes `conn` itself.
#include <string_view>

#include "common/guarded.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// The settings key under which the caches' zone name is kept.
inline constexpr std::string_view kCacheTimeZoneKey = "cache_time_zone";

// When the caches were built under another zone name (or under none, by an older program), every
// per-day table is emptied; otherwise only the days whose stored window differs from their
// window in the present zone (its rules changed) are dropped. Then the present zone's name is
// stored. Failures are left: a day that stays is counted as it was built.
// REQUIRES: `conn` not locked by the caller.
void drop_caches_of_other_zones(Guarded<Connection>& conn);

}  // namespace quorlane::db
