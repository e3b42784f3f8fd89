#include "db/daily/range_switches.hpp"

#include <algorithm>

#include "common/saturating.hpp"
#include "db/aggregation/day_metrics.hpp"
#include "db/daily/daily_cache_reader.hpp"
#include "db/daily/switch_cuts.hpp"

namespace quorlane::db {
namespace {

Result<std::int64_t> walked_switches(Connection& conn, std::int64_t start_ms, std::int64_t end_ms,
                                     const std::optional<LivePiece>& live = std::nullopt) {
  if (start_ms >= end_ms && !live) return 0;
  auto switches = count_context_switches(conn, start_ms, end_ms, 0, live);
  if (!switches) return fail(std::move(switches.error()));
  return switches->count;
}

// A cached day's count less its stretches before its first cut and after its last: the walk
// between those cuts. None when the day has no cut.
struct CutDay {
  std::int64_t first_cut = 0;
  std::int64_t last_cut = 0;
  std::int64_t switches = 0;
};
Result<std::optional<CutDay>> cut_day(Connection& conn, const CachedSwitchDay& day) {
  auto first = first_cut_from(conn, day.start_ms, day.end_ms);
  if (!first) return fail(std::move(first.error()));
  if (!*first) return std::optional<CutDay>();
  auto last = last_cut_until(conn, day.end_ms, **first);
  if (!last) return fail(std::move(last.error()));
  if (!*last) return std::optional<CutDay>();
  auto head = walked_switches(conn, day.start_ms, **first);
  if (!head) return fail(std::move(head.error()));
  auto tail = walked_switches(conn, **last, day.end_ms);
  if (!tail) return fail(std::move(tail.error()));
  return std::optional<CutDay>(
      CutDay{**first, **last, saturating_sub(saturating_sub(day.switches, *head), *tail)});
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
  bool cut_at_walked_to = false;
  auto days = read_cached_switch_days(conn, start_ms, days_end, today);
  if (!days) return fail(std::move(days.error()));
  for (const CachedSwitchDay& day : *days) {
    if (day.start_ms < walked_to || day.start_ms >= day.end_ms) continue;
    auto cut = cut_day(conn, day);
    if (!cut) return fail(std::move(cut.error()));
    if (!*cut) continue;
    // Within the quiet spell after the last cut, such as a day's last millisecond, lies no row.
    if (!cut_at_walked_to || (*cut)->first_cut - walked_to >= kQuietMs) {
      auto walked = walked_switches(conn, walked_to, (*cut)->first_cut);
      if (!walked) return fail(std::move(walked.error()));
      count = saturating_add(count, *walked);
    }
    count = saturating_add(count, (*cut)->switches);
    walked_to = (*cut)->last_cut;
    cut_at_walked_to = true;
  }
  auto rest = walked_switches(conn, walked_to, end_ms, live);
  if (!rest) return fail(std::move(rest.error()));
  return switches_with_rate(saturating_add(count, *rest), active_seconds);
}

}  // namespace quorlane::db
