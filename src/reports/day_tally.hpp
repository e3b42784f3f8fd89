#pragma once
// What the long-range reports (the periodic report and the lifetime overview) share: today's
// share, the rows of today's window counted by the aggregation rules plus the open interval's live
// part, and the applications and websites of the earlier days, read from the daily caches.
// Thread: any command thread. REQUIRES: the caller holds the connection lock.
#include <cstdint>
#include <optional>

#include "common/result.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "db/daily/daily_cache_reader.hpp"
#include "db/sqlite/connection.hpp"
#include "reports/live_interval.hpp"
#include "reports/report_lists.hpp"

namespace quorlane::reports {

struct DayTally {
  // Today's rows and live part; the websites map gathers the keys for the whole report.
  db::WindowTotals totals;
  // The counted live part when the open interval is "Core Work".
  std::optional<db::LiveCoreSpan> live_core;
};

// Counts the rows of [lo, hi) (every device; rows counting under 1 s left out) and the live part
// ending at `now_ms`, which counts as active time and files its seconds only under a stored
// domain. The error is SQLite's text when the rows cannot all be read.
[[nodiscard]] Result<DayTally> tally_day(db::Connection& conn, std::int64_t lo, std::int64_t hi,
                                         const std::optional<LiveInterval>& live,
                                         std::int64_t now_ms);

// Adds the applications and websites of the cached `days` to `apps` and `sites`. The error is
// SQLite's text when the caches cannot all be read.
[[nodiscard]] Result<void> add_cached_apps_and_sites(db::Connection& conn,
                                                     const db::CachedDaySelection& days,
                                                     RangeApps& apps, SecondsMap& sites);

// The application with the most active seconds (the first met among equals); none when no
// application has any.
[[nodiscard]] std::optional<std::string> top_app(const db::WindowTotals& totals);

}  // namespace quorlane::reports
