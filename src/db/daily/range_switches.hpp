#pragma once
// The context switches of a window of many days, as one walk over its rows counts them, but
// taking each cached day's stored count instead of reading its rows again. Where a day's edge is
// busy (a block runs across it, or blocks meet across it within the switch gap), the stretch
// between the nearest cuts on either side (see switch_cuts.hpp) is walked, and the day's count
// less its own walk of the part within that stretch stands for the rest of it. A day without any
// cut, and the stretches between cached days, are walked as they are.
// Thread: the caller's; runs under the connection lock the caller holds and takes no lock.
#include <cstdint>
#include <optional>
#include <string_view>

#include "db/aggregation/window_metric_walk.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// What `count_context_switches` gives over [start_ms, end_ms) for every device, with
// `active_seconds` and the live piece. Only days before `today` (a "%Y-%m-%d" date) take their
// cached count: a cached row of today or later may be stale. REQUIRES: the caller holds the
// connection lock.
[[nodiscard]] Result<ContextSwitches> count_context_switches_over_days(
    Connection& conn, std::int64_t start_ms, std::int64_t end_ms, std::int64_t active_seconds,
    const std::optional<LivePiece>& live, std::string_view today);

}  // namespace quorlane::db
