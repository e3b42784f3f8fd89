#include "common/local_time.hpp"

#include <algorithm>
#include <ctime>
#include <limits>

namespace quorlane::local_time {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + doe - 719'468;
}

// The wall time read as if it were UTC, in seconds.
std::int64_t wall_seconds(const LocalDateTime& t) {
  return days_from_civil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 +
         t.second;
}

std::optional<long> offset_at(std::int64_t utc_seconds) {
  const auto when = static_cast<std::time_t>(utc_seconds);
  std::tm tm{};
  if (localtime_r(&when, &tm) == nullptr) return std::nullopt;
  return tm.tm_gmtoff;
}

}  // namespace

bool LocalDateTime::same_wall_time(const LocalDateTime& o) const {
  return year == o.year && month == o.month && day == o.day && hour == o.hour &&
         minute == o.minute && second == o.second && millisecond == o.millisecond;
}

std::optional<LocalDateTime> to_local(std::int64_t utc_ms) {
  const std::int64_t seconds = floor_div(utc_ms, 1000);
  const auto when = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (localtime_r(&when, &tm) == nullptr) return std::nullopt;
  LocalDateTime t;
  t.year = static_cast<std::int64_t>(tm.tm_year) + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = static_cast<int>(utc_ms - seconds * 1000);
  t.weekday = tm.tm_wday;
  t.utc_offset_sec = static_cast<int>(tm.tm_gmtoff);
  return t;
}

Instants from_local(const LocalDateTime& local) {
  // A zone changes its offset at most once within a day on either side, so the offsets in force a
  // day before and a day after the wall time are the only ones that can name it.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000 - kSecondsPerDay;
  const std::int64_t wall = wall_seconds(local);
  Instants out;
  if (wall > kLimit || wall < -kLimit) return out;
  long tried[2] = {0, 0};
  int n_tried = 0;
  for (const std::int64_t probe : {wall - kSecondsPerDay, wall + kSecondsPerDay}) {
    const auto offset = offset_at(probe);
    if (!offset || (n_tried == 1 && tried[0] == *offset)) continue;
    tried[n_tried++] = *offset;
    const std::int64_t candidate = wall - *offset;
    if (offset_at(candidate) != offset) continue;
    const std::int64_t ms = candidate * 1000 + local.millisecond;
    if (out.count == 0) {
      out.earliest = out.latest = ms;
    } else {
      out.earliest = std::min(out.earliest, ms);
      out.latest = std::max(out.latest, ms);
    }
    ++out.count;
  }
  return out;
}

std::optional<std::int64_t> single_instant(const LocalDateTime& local) {
  const Instants found = from_local(local);
  if (found.count != 1) return std::nullopt;
  return found.earliest;
}

}  // namespace quorlane::local_time
