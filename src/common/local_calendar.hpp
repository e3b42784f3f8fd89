#pragma once
// The span of instants whose local calendar dates the program writes: years 0001 to 9999, kept a
// day inside those limits so that no zone offset leaves them. Outside it a report writes no local
// time (the CSV leaves the field empty, the hourly split stops) and a backup import names no day.
// Thread: any; pure.
#include <cstdint>

namespace quorlane {

inline constexpr std::int64_t kFirstCalendarMs = -62'135'596'800'000 + 86'400'000;  // 0001-01-02
inline constexpr std::int64_t kLastCalendarMs = 253'402'300'799'999 - 86'400'000;   // 9999-12-30

[[nodiscard]] constexpr bool within_local_calendar(std::int64_t utc_ms) {
  return utc_ms >= kFirstCalendarMs && utc_ms <= kLastCalendarMs;
}

}  // namespace quorlane
