#pragma once
// The messages of the tracker channel: what the tracker saw, for the store's consumer to turn into
// intervals. All times are UTC epoch milliseconds.
#include <cstdint>
#include <string>
#include <variant>

namespace quorlane::tracker {

// A foreground window worth recording.
struct Sample {
  std::string process_name;  // executable file name as probed
  std::string window_title;
  std::string window_state;  // "normal", "maximized" or "fullscreen"
  std::int64_t timestamp_ms = 0;
  std::uint32_t monitor_count = 1;
  bool operator==(const Sample&) const = default;
};

// Input idleness passed the threshold; back-dated to the last input.
struct IdleStarted {
  std::int64_t timestamp_ms = 0;
  bool operator==(const IdleStarted&) const = default;
};

// Input resumed after an idle period; the time of detection.
struct IdleEnded {
  std::int64_t timestamp_ms = 0;
  bool operator==(const IdleEnded&) const = default;
};

// The session was locked ("screen_locked") or the system is suspending ("system_sleep").
struct Away {
  std::string reason;
  std::int64_t timestamp_ms = 0;
  bool operator==(const Away&) const = default;
};

using TrackerEvent = std::variant<Sample, IdleStarted, IdleEnded, Away>;

}  // namespace quorlane::tracker
