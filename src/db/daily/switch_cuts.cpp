#include "db/daily/switch_cuts.hpp"

#include <algorithm>
#include <ranges>
#include <vector>

#include "common/saturating.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/sqlite/row_reader.hpp"

namespace quorlane::db {
namespace {

// How far the first look reaches from the edge; each further look reaches four times as far.
constexpr std::int64_t kFirstReachMs = 900'000;  // 15 min

// Moments (lo, hi), both bounds open, at which no cut may lie.
struct BusySpan {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
};

// The busy spans of the active rows reaching into [lo - kQuietMs, hi + kQuietMs), merged and in
// order: every moment of [lo, hi] outside them is a cut.
Result<std::vector<BusySpan>> busy_spans(Connection& conn, std::int64_t lo, std::int64_t hi) {
  WindowFilter filter;
  filter.lo = saturating_sub(lo, kQuietMs);
  filter.hi = saturating_add(hi, kQuietMs);
  filter.active_only = true;
  auto stmt = prepare_window_query(conn, "start_time, end_time", filter, "");
  if (!stmt) return fail(std::move(stmt.error()));
  std::vector<BusySpan> spans;
  auto walked = for_each_row(*stmt, [&spans](const Statement& row) {
    RowReader r(row);
    const std::int64_t start = r.i64(0);
    const std::int64_t end = r.i64(1);
    if (!r.ok()) return;
    spans.push_back({saturating_sub(std::min(start, end), kQuietMs),
                     saturating_add(std::max(start, end), kQuietMs)});
  });
  if (!walked) return fail(std::move(walked.error()));
  std::ranges::sort(spans, {}, &BusySpan::lo);
  std::vector<BusySpan> merged;
  for (const BusySpan& span : spans) {
    if (!merged.empty() && span.lo < merged.back().hi) {
      merged.back().hi = std::max(merged.back().hi, span.hi);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

// The nearest cut to `from` in the direction of `limit`, no further than it: the spans are read
// over a growing reach until one is found or the limit is reached.
Result<std::optional<std::int64_t>> nearest_cut(Connection& conn, std::int64_t from,
                                                std::int64_t limit) {
  const bool forward = limit >= from;
  for (std::int64_t reach = kFirstReachMs;; reach = saturating_mul(reach, 4)) {
    const std::int64_t to = forward ? std::min(limit, saturating_add(from, reach))
                                    : std::max(limit, saturating_sub(from, reach));
    auto spans = busy_spans(conn, std::min(from, to), std::max(from, to));
    if (!spans) return fail(std::move(spans.error()));
    std::int64_t cut = from;
    if (forward) {
      for (const BusySpan& span : *spans) {
        if (span.lo >= cut) break;
        cut = std::max(cut, span.hi);
      }
    } else {
      for (const BusySpan& span : std::ranges::reverse_view(*spans)) {
        if (span.hi <= cut) break;
        cut = std::min(cut, span.lo);
      }
    }
    if (forward ? cut <= to : cut >= to) return std::optional<std::int64_t>(cut);
    if (to == limit) return std::optional<std::int64_t>();
  }
}

}  // namespace

Result<std::optional<std::int64_t>> first_cut_from(Connection& conn, std::int64_t from,
                                                   std::int64_t limit) {
  return nearest_cut(conn, from, std::max(from, limit));
}

Result<std::optional<std::int64_t>> last_cut_until(Connection& conn, std::int64_t from,
                                                   std::int64_t limit) {
  return nearest_cut(conn, from, std::min(from, limit));
}

}  // namespace quorlane::db
