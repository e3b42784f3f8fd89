#include "reports/hourly_split.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "common/local_time.hpp"

namespace quorlane::reports {
namespace {

using local_time::LocalDateTime;

constexpr std::int64_t kHourMs = 3'600'000;

// A local time together with the instant it was read at.
struct Stamp {
  LocalDateTime local;
  std::int64_t instant = 0;
};

// Applies one field change to `from`; when the changed wall time does not name exactly one
// instant, the result is `fallback` (the current time of the walk).
template <typename Change>
Stamp change_field(const Stamp& from, const Stamp& fallback, Change change) {
  LocalDateTime changed = from.local;
  change(changed);
  const auto instant = local_time::single_instant(changed);
  if (!instant) return fallback;
  return Stamp{changed, *instant};
}

// The next hour boundary after `cur`: the local time one hour later with its minutes, seconds and
// milliseconds zeroed one after the other. None when a time leaves the representable range.
std::optional<std::int64_t> next_boundary(const Stamp& cur) {
  if (cur.instant > std::numeric_limits<std::int64_t>::max() - kHourMs) return std::nullopt;
  const std::int64_t later = cur.instant + kHourMs;
  const auto later_local = local_time::to_local(later);
  if (!later_local) return std::nullopt;
  Stamp step{*later_local, later};
  step = change_field(step, cur, [](LocalDateTime& t) { t.minute = 0; });
  step = change_field(step, cur, [](LocalDateTime& t) { t.second = 0; });
  step = change_field(step, cur, [](LocalDateTime& t) { t.millisecond = 0; });
  return step.instant;
}

void add_seconds(HourlyStat& hour, std::int64_t n, bool is_idle, std::string_view category) {
  if (is_idle) {
    hour.idle_seconds += n;
    return;
  }
  hour.active_seconds += n;
  auto it = hour.categories.find(std::string(category));
  if (it == hour.categories.end()) it = hour.categories.emplace(std::string(category), 0).first;
  it->second += n;
}

}  // namespace

void split_into_local_hours(std::int64_t start_ms, std::int64_t end_ms, std::int64_t seconds,
                            bool is_idle, std::string_view category, std::span<HourlyStat> hours) {
  if (end_ms <= start_ms) return;
  // The span in unsigned arithmetic, which cannot overflow for end_ms > start_ms.
  const auto span_s = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(end_ms) - static_cast<std::uint64_t>(start_ms)) / 1000);
  std::int64_t end = end_ms;
  if (seconds != 0 && seconds < span_s - 5) {
    if (seconds < 0) return;  // the cut span would end before it starts
    end = static_cast<std::int64_t>(static_cast<std::uint64_t>(start_ms) +
                                    static_cast<std::uint64_t>(seconds) * 1000);
  }
  std::int64_t cur = start_ms;
  while (cur < end) {
    const auto local = local_time::to_local(cur);
    if (!local) return;
    const auto boundary = next_boundary(Stamp{*local, cur});
    if (!boundary) return;
    const std::int64_t piece_end = std::min(end, *boundary);
    if (piece_end - cur >= 1000) {
      add_seconds(hours[static_cast<std::size_t>(local->hour)], (piece_end - cur) / 1000, is_idle,
                  category);
    }
    if (*boundary >= end || piece_end <= cur) return;
    cur = piece_end;
  }
}

}  // namespace quorlane::reports
