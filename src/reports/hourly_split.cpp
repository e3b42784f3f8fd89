#include "reports/hourly_split.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "reports/local_calendar.hpp"
#include "reports/report_lists.hpp"

namespace quorlane::reports {
namespace {

constexpr std::int64_t kHourMs = 3'600'000;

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

// The next hour boundary after `cur`: the local time one hour later with its minutes, seconds and
// milliseconds zeroed one after the other.
std::int64_t next_boundary(const Stamp& cur) {
  Stamp step = stamp_of(cur.instant + kHourMs);
  step = change_field(step, cur, [](Stamp& s) { s.local.time.minute = 0; });
  step = change_field(step, cur, [](Stamp& s) { s.local.time.second = 0; });
  step = change_field(step, cur, [](Stamp& s) { s.millisecond = 0; });
  return step.instant;
}

void add_to_hour(HourlyStat& hour, std::int64_t n, bool is_idle, const std::string& category) {
  if (is_idle) {
    hour.idle_seconds = saturating_add(hour.idle_seconds, n);
    return;
  }
  hour.active_seconds = saturating_add(hour.active_seconds, n);
  add_seconds(hour.categories, category, n);
}

}  // namespace

void split_into_local_hours(std::int64_t start_ms, std::int64_t end_ms, std::int64_t seconds,
                            bool is_idle, const std::string& category,
                            std::span<HourlyStat> hours) {
  if (end_ms <= start_ms) return;
  std::int64_t end = end_ms;
  if (seconds != 0 && saturating_add(seconds, 5) < saturating_sub(end_ms, start_ms) / 1000) {
    end = saturating_add(start_ms, saturating_mul(seconds, 1000));
  }
  std::int64_t cur = start_ms;
  while (cur < end) {
    if (!within_local_calendar(cur) || !within_local_calendar(cur + kHourMs)) return;
    const Stamp now = stamp_of(cur);
    const std::int64_t boundary = next_boundary(now);
    const std::int64_t piece_end = std::min(end, boundary);
    if (piece_end - cur >= 1000) {
      add_to_hour(hours[static_cast<std::size_t>(now.local.time.hour)], (piece_end - cur) / 1000,
                  is_idle, category);
    }
    if (boundary >= end || piece_end <= cur) return;
    cur = piece_end;
  }
}

}  // namespace quorlane::reports
