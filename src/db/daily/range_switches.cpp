#include "db/daily/range_switches.hpp"

#include <algorithm>

#include "common/saturating.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "db/daily/daily_cache_reader.hpp"

namespace quorlane::db {
namespace {

// Quiet on both sides of an edge: blocks on either side then lie more than the switch gap apart.
constexpr std::int64_t kQuietMs = kSwitchGapMs / 2 + 1000;

// No active row reaches into (edge - kQuietMs, edge + kQuietMs); false when it cannot be read.
bool is_quiet_around(Connection& conn, std::int64_t edge) {
  WindowFilter filter;
  filter.lo = saturating_sub(edge, kQuietMs);
  filter.hi = saturating_add(edge, kQuietMs);
  filter.active_only = true;
  auto stmt = prepare_window_query(conn, "1", filter, "LIMIT 1");
  if (!stmt) return false;
  const auto row = stmt->step();
  return row && !*row;
}

Result<std::int64_t> walked_switches(Connection& conn, std::int64_t start_ms, std::int64_t end_ms,
                                     const std::optional<LivePiece>& live = std::nullopt) {
  if (start_ms >= end_ms && !live) return 0;
  auto switches = count_context_switches(conn, start_ms, end_ms, 0, live);
  if (!switches) return fail(std::move(switches.error()));
  return switches->count;
}

}  // namespace

Result<ContextSwitches> count_context_switches_over_days(Connection& conn, std::int64_t start_ms,
                                                         std::int64_t end_ms,
                                                         std::int64_t active_seconds,
                                                         const std::optional<LivePiece>& live,
                                                         std::string_view today) {
  // The live piece comes after every row, so only days well before it may stand for their rows.
  const std::int64_t days_end =
      live ? std::min(end_ms, saturating_sub(live->start_ms, kQuietMs)) : end_ms;
  std::int64_t count = 0;
  std::int64_t walked_to = start_ms;
  bool quiet_at_walked_to = false;
  auto days = read_cached_switch_days(conn, start_ms, days_end, today);
  if (!days) return fail(std::move(days.error()));
  for (const CachedSwitchDay& day : *days) {
    if (day.start_ms < walked_to || day.start_ms >= day.end_ms) continue;
    if (!is_quiet_around(conn, day.start_ms) || !is_quiet_around(conn, day.end_ms)) continue;
    // A gap within the quiet spell after the last day, such as its last millisecond, holds no row.
    if (!quiet_at_walked_to || day.start_ms - walked_to >= kQuietMs) {
      auto walked = walked_switches(conn, walked_to, day.start_ms);
      if (!walked) return fail(std::move(walked.error()));
      count = saturating_add(count, *walked);
    }
    count = saturating_add(count, day.switches);
    walked_to = day.end_ms;
    quiet_at_walked_to = true;
  }
  auto rest = walked_switches(conn, walked_to, end_ms, live);
  if (!rest) return fail(std::move(rest.error()));
  return switches_with_rate(saturating_add(count, *rest), active_seconds);
}

}  // namespace quorlane::db
