#pragma once
// Moments at which the context-switch walk may be cut: no active row lies within a minute of one
// on either side, so no block runs across it and no block lies within the switch gap of one on
// the other side; the walks on either side of it add up to the walk over both. A busy local
// midnight is settled from the nearest such moments around it, instead of its days' rows.
// Thread: the caller's; runs under the connection lock the caller holds and takes no lock.
#include <cstdint>
#include <optional>

#include "common/result.hpp"
#include "db/aggregation/window_metric_walk.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Half the quiet spell around a cut: the blocks on either side lie more than the switch gap apart.
inline constexpr std::int64_t kQuietMs = kSwitchGapMs / 2 + 1000;

// The earliest cut in [from, limit], none when there is none. The error is SQLite's text.
// REQUIRES: the caller holds the connection lock.
[[nodiscard]] Result<std::optional<std::int64_t>> first_cut_from(Connection& conn,
                                                                 std::int64_t from,
                                                                 std::int64_t limit);

// The latest cut in [limit, from], none when there is none. The error is SQLite's text.
// REQUIRES: the caller holds the connection lock.
[[nodiscard]] Result<std::optional<std::int64_t>> last_cut_until(Connection& conn,
                                                                 std::int64_t from,
                                                                 std::int64_t limit);

}  // namespace quorlane::db
