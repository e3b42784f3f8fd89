#pragma once
// The context switches of a window of many days, as one walk over its rows counts them, but
// taking each cached day's stored count instead of reading its rows again. A day's count stands
// for its rows only where its window begins and ends in a quiet spell: no active row, and not the
// open interval, within a minute of either edge. Then no block runs across the edge and no block
// lies within the switch gap of one on the other side, so the walk over the window splits there
// into walks that add up. The other stretches are walked as they are.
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
