#pragma once
// Lengths of the fixed time units in seconds and milliseconds. Calendar days and hours are not
// always this long where the clocks change; these are the units of elapsed time and of UTC.
#include <cstdint>

namespace quorlane {

inline constexpr std::int64_t kMsPerSecond = 1000;
inline constexpr std::int64_t kSecondsPerMinute = 60;
inline constexpr std::int64_t kSecondsPerHour = 3600;
inline constexpr std::int64_t kSecondsPerDay = 86'400;
inline constexpr std::int64_t kMsPerHour = kSecondsPerHour * kMsPerSecond;
inline constexpr std::int64_t kMsPerDay = kSecondsPerDay * kMsPerSecond;
inline constexpr std::int64_t kHoursPerDay = 24;

}  // namespace quorlane
