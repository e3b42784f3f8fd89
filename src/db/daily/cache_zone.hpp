#pragma once
// The per-day caches hold local days and local start hours, so they are only good in the time zone
// that built them. The zone's rules (see `local_zone_rules`) and its name are remembered in the
// settings table, and each cached day keeps its window, which holds the offsets the zone gives
// that day. A start in a zone of other rules drops what no longer holds; the background warm-up
// builds those days again, and until then the reports read their rows. Another name of the same
// zone (UTC and Etc/UTC, Asia/Saigon and Asia/Ho_Chi_Minh) keeps them.
// Thread: start-up, before the handle is shared. Locks: takes `conn` itself.
#include <string_view>

#include "common/guarded.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// The settings keys under which the caches' zone name and rules are kept.
inline constexpr std::string_view kCacheTimeZoneKey = "cache_time_zone";
inline constexpr std::string_view kCacheZoneRulesKey = "cache_time_zone_rules";

// When the caches were built under other zone rules, every per-day table is emptied; otherwise
// only the days whose stored window differs from their window in the present zone are dropped.
// Caches an older program left with a name alone were built under the same rules when the name
// is the present one, or both name one file of the system's zoneinfo; with no name at all they
// were not. Then the present zone's name and rules are stored. Failures are left: a day that
// stays is counted as it was built.
// REQUIRES: `conn` not locked by the caller.
void drop_caches_of_other_zones(Guarded<Connection>& conn);

}  // namespace quorlane::db
