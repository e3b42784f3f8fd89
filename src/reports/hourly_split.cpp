#include "reports/hourly_split.hpp"

#include <algorithm>
#include <optional>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "reports/report_lists.hpp"

namespace quorlane::reports {
namespace {

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 86'400'000;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Zones change their offset at most this often within one hour of the wall clock.
constexpr int kMaxChangesPerHour = 3;

std::int64_t offset_ms_at(std::int64_t instant) {
  return local_fields(instant).utc_offset_seconds * 1000;
}

// The first instant in (from, to] whose offset differs from `offset`, the offset at `from`; none
// when the offset at `to` is still `offset` (a zone never changes and changes back within an
// hour).
std::optional<std::int64_t> first_offset_change(std::int64_t from, std::int64_t to,
                                                std::int64_t offset) {
  if (offset_ms_at(to) == offset) return std::nullopt;
  while (to - from > 1) {
    const std::int64_t mid = from + (to - from) / 2;
    (offset_ms_at(mid) == offset ? from : to) = mid;
  }
  return to;
}

}  // namespace

// The offset is taken as steady over a stretch when it is the same a day before, at, and three
// days after a point: zones do not change their offset twice within days.
bool HourlySplitter::steady_at(std::int64_t cur) {
  if (cur >= steady_from_ && cur <= steady_to_) return true;
  const std::int64_t offset = offset_ms_at(cur);
  if (offset_ms_at(cur - kDayMs) != offset || offset_ms_at(cur + 3 * kDayMs) != offset) {
    return false;
  }
  steady_from_ = cur;
  steady_to_ = cur + 2 * kDayMs - kHourMs;
  steady_offset_ms_ = offset;
  return true;
}

// Near a clock change: the next whole hour of the wall clock under the offset in force, unless the
// offset changes first. A change that moves the clock into another hour ends the piece there; one
// that keeps the hour (a half-hour change, or the start of a repeated hour) lets it go on under
// the new offset, so a repeated hour receives both of its passes.
HourlySplitter::Step HourlySplitter::step_from(std::int64_t cur) {
  if (steady_at(cur)) {
    const std::int64_t wall = cur + steady_offset_ms_;
    const std::int64_t hour_index = floor_div(wall, kHourMs);
    return Step{static_cast<int>(hour_index - floor_div(hour_index, 24) * 24),
                (hour_index + 1) * kHourMs - steady_offset_ms_};
  }
  const LocalFields here = local_fields(cur);
  const int hour = here.time.hour;
  std::int64_t from = cur;
  std::int64_t offset = here.utc_offset_seconds * 1000;
  for (int change = 0; change < kMaxChangesPerHour; ++change) {
    const std::int64_t next_hour = (floor_div(from + offset, kHourMs) + 1) * kHourMs - offset;
    const auto changed_at = first_offset_change(from, next_hour, offset);
    if (!changed_at) return Step{hour, next_hour};
    const LocalFields there = local_fields(*changed_at);
    if (there.time.hour != hour) return Step{hour, *changed_at};
    from = *changed_at;
    offset = there.utc_offset_seconds * 1000;
  }
  return Step{hour, from};
}

void HourlySplitter::add(int hour, std::int64_t n, bool is_idle, const std::string& category) {
  HourlyStat& stat = hours_[static_cast<std::size_t>(hour)];
  if (is_idle) {
    stat.idle_seconds = saturating_add(stat.idle_seconds, n);
    return;
  }
  stat.active_seconds = saturating_add(stat.active_seconds, n);
  add_seconds(stat.categories, category, n);
}

void HourlySplitter::split(std::int64_t start_ms, std::int64_t end_ms, std::int64_t seconds,
                           bool is_idle, const std::string& category) {
  if (end_ms <= start_ms) return;
  std::int64_t end = end_ms;
  if (seconds != 0 && saturating_add(seconds, 5) < saturating_sub(end_ms, start_ms) / 1000) {
    end = saturating_add(start_ms, saturating_mul(seconds, 1000));
  }
  std::int64_t cur = start_ms;
  while (cur < end) {
    if (!within_local_calendar(cur) || !within_local_calendar(cur + 4 * kDayMs)) return;
    const Step step = step_from(cur);
    const std::int64_t piece_end = std::min(end, step.boundary);
    if (piece_end - cur >= 1000) add(step.hour, (piece_end - cur) / 1000, is_idle, category);
    if (step.boundary >= end || piece_end <= cur) return;
    cur = piece_end;
  }
}

void split_into_local_hours(std::int64_t start_ms, std::int64_t end_ms, std::int64_t seconds,
                            bool is_idle, const std::string& category,
                            std::span<HourlyStat> hours) {
  HourlySplitter(hours).split(start_ms, end_ms, seconds, is_idle, category);
}

}  // namespace quorlane::reports
