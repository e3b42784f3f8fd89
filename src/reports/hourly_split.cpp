#include "reports/hourly_split.hpp"

#include <algorithm>
#include <optional>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "common/local_calendar.hpp"
#include "reports/report_lists.hpp"

namespace quorlane::reports {
namespace {

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 86'400'000;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A local wall time with its milliseconds, and the instant it names.
struct Stamp {
  LocalFields local;
  std::int64_t millisecond = 0;
  std::int64_t instant = 0;
};

Stamp stamp_of(std::int64_t instant) {
  return Stamp{local_fields(instant), (instant % 1000 + 1000) % 1000, instant};
}

// Applies one change to the wall time of `from`; when the changed wall time does not name exactly
// one instant, the result is `fallback` (the current point of the walk).
template <typename Change>
Stamp change_field(const Stamp& from, const Stamp& fallback, Change change) {
  Stamp changed = from;
  change(changed);
  const LocalOccurrences found = occurrences_of_local_time(changed.local.date, changed.local.time);
  if (!found.earliest || found.earliest != found.latest) return fallback;
  changed.instant = *found.earliest * 1000 + changed.millisecond;
  return changed;
}

// The full rule: the local time one hour after `cur` with its minutes, seconds and milliseconds
// zeroed one after the other, each change falling back to `cur` where the clocks skip or repeat.
std::int64_t next_boundary(const Stamp& cur) {
  Stamp step = stamp_of(cur.instant + kHourMs);
  step = change_field(step, cur, [](Stamp& s) { s.local.time.minute = 0; });
  step = change_field(step, cur, [](Stamp& s) { s.local.time.second = 0; });
  step = change_field(step, cur, [](Stamp& s) { s.millisecond = 0; });
  return step.instant;
}

std::int64_t offset_ms_at(std::int64_t instant) {
  return local_fields(instant).utc_offset_seconds * 1000;
}

}  // namespace

// The offset is taken as steady over a stretch when it is the same a day before, at, and three
// days after a point: the full rule looks at most a day around each hour boundary, and zones do
// not change their offset twice within days.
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

HourlySplitter::Step HourlySplitter::step_from(std::int64_t cur) {
  if (steady_at(cur)) {
    const std::int64_t wall = cur + steady_offset_ms_;
    const std::int64_t hour_index = floor_div(wall, kHourMs);
    return Step{static_cast<int>(hour_index - floor_div(hour_index, 24) * 24),
                (hour_index + 1) * kHourMs - steady_offset_ms_};
  }
  const Stamp now = stamp_of(cur);
  return Step{now.local.time.hour, next_boundary(now)};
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
