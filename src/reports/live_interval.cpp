#include "reports/live_interval.hpp"

#include <algorithm>

#include "db/database.hpp"

namespace quorlane::reports {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;

}  // namespace

std::optional<LiveInterval> snapshot_live_interval(db::Database& db, std::int64_t now_ms,
                                                   bool uncapped) {
  if (*db.paused->lock()) return std::nullopt;
  std::optional<db::ActivityInterval> open = *db.current_interval->lock();
  if (!open) return std::nullopt;
  std::int64_t age = 0;
  if (__builtin_sub_overflow(now_ms, open->start_time, &age) || age < 0) return std::nullopt;
  if (!uncapped && age > kDayMs) return std::nullopt;
  std::int64_t flushed = 0;
  {
    auto checkpoint = db.checkpoint->lock();
    if (checkpoint->stored) flushed = checkpoint->flushed_seconds;
  }
  LiveInterval live;
  live.live_start_ms = open->start_time + flushed * 1000;
  live.live_seconds = std::max<std::int64_t>(0, age / 1000 - flushed);
  live.already_stored = flushed > 0;
  live.interval = std::move(*open);
  return live;
}

std::optional<LiveCount> count_live_piece(const LiveInterval& live, std::int64_t now_ms,
                                          std::int64_t lo, std::int64_t hi) {
  if (live.live_seconds <= 0 || now_ms <= lo || live.live_start_ms >= hi) return std::nullopt;
  std::int64_t end = now_ms;
  if (live.live_seconds + 5 < (now_ms - live.live_start_ms) / 1000) {
    end = live.live_start_ms + live.live_seconds * 1000;
  }
  LiveCount count{std::max(live.live_start_ms, lo), std::min(end, hi), live.live_seconds};
  if (count.hi - count.lo <= 0) return std::nullopt;
  if (live.live_start_ms < lo || end > hi) {
    if (count.hi - count.lo < 1000) return std::nullopt;
    count.seconds = (count.hi - count.lo) / 1000;
  }
  return count;
}

}  // namespace quorlane::reports
