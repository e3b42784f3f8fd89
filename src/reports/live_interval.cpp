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

}  // namespace quorlane::reports
