/*
 * Converts a row's start into a local hour and weekday by adding the zone's UTC offset to the
 * start in whole seconds. The constructor probes the offset every six hours over the table's span
 * and, where it changes, binary-searches the exact second, building a sorted list of periods with
 * one offset each. Lookups keep a cursor into that list, so starts fed in rising order mostly
 * reuse the current period instead of searching.
 */
#include "db/aggregation/start_hours.hpp"

#include <algorithm>

#include "common/local_time.hpp"
#include "common/time_units.hpp"

namespace quorlane::db {
namespace {

constexpr std::int64_t kOffsetProbeSeconds = 6 * kSecondsPerHour;

std::int64_t zone_offset_at(std::int64_t s) { return local_fields(s * 1000).utc_offset_seconds; }

// The first second in (before, after] whose offset differs from `offset`.
std::int64_t first_change(std::int64_t before, std::int64_t after, std::int64_t offset) {
  while (after - before > 1) {
    const std::int64_t mid = before + (after - before) / 2;
    (zone_offset_at(mid) == offset ? before : after) = mid;
  }
  return after;
}

// Division rounding toward negative infinity: floor_div(-1, 3600) is -1 where -1 / 3600 is 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

StartHourTable::StartHourTable(std::int64_t from_ms, std::int64_t to_ms) : to_(to_ms / 1000) {
  const std::int64_t from_s = from_ms / 1000;
  std::int64_t offset = zone_offset_at(from_s);
  periods_.push_back({from_s, offset});
  for (std::int64_t t = from_s; t < to_;) {
    const std::int64_t next = std::min(t + kOffsetProbeSeconds, to_);
    const std::int64_t next_offset = zone_offset_at(next);
    if (next_offset != offset) {
      periods_.push_back({first_change(t, next, offset), next_offset});
      offset = next_offset;
    }
    t = next;
  }
}

std::int64_t StartHourTable::offset_at(std::int64_t s) {
  // Starts before the first period or after the span have no entry, so the zone is asked directly.
  if (s < periods_.front().from || s > to_) return zone_offset_at(s);
  // The cursor's period serves while s lies in it; otherwise upper_bound finds the first period
  // starting after s, and the one before it holds s, which exists since s is at least the first
  // period's start.
  if (s < periods_[cursor_].from ||
      (cursor_ + 1 < periods_.size() && s >= periods_[cursor_ + 1].from)) {
    const auto it = std::upper_bound(periods_.begin(), periods_.end(), s,
                                     [](std::int64_t v, const Period& p) { return v < p.from; });
    cursor_ = static_cast<std::size_t>(it - periods_.begin()) - 1;
  }
  return periods_[cursor_].offset;
}

// With local_s = 90000, the hour is 25 % 24 = 1 and day 1 gives (1 + 4) % 7 = 5, a Friday.
StartHour StartHourTable::of(std::int64_t start_ms) {
  const std::int64_t utc_s = start_ms / 1000;
  const std::int64_t local_s = utc_s + offset_at(utc_s);
  return StartHour{floor_div(local_s, kSecondsPerHour) % kHoursPerDay,
                   (floor_div(local_s, kSecondsPerDay) + 4) % 7};  // 1970-01-01: a Thursday
}

}  // namespace quorlane::db
