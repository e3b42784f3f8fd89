#pragma once
// The messages of the tracker channel: what the tracker saw, for the store's consumer to turn into
// intervals. All times are UTC epoch milliseconds. Each event also says which wall clock its time
// was read on, as that clock's lead over the monotonic clock at the reading: a step of the wall
// clock changes the lead, so the store places a time stamped before a step it notices later, and
// one stamped after it, on the right side of the step whatever their distance. An event without
// it (one written by hand) is taken as stamped on the wall clock the store reads when it
// handles the event.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "common/clock.hpp"
#include "common/saturating.hpp"

namespace quorlane::tracker {

// The wall clock of `now`, as an event stamped with it records it.
[[nodiscard]] constexpr std::int64_t wall_clock_of(const ClockReadings& now) {
  return saturating_sub(now.wall_ms, now.monotonic_ms);
}

// A foreground window worth recording.
struct Sample {
  std::string process_name;  // executable file name as probed
  std::string window_title;
  std::string window_state;  // "normal", "maximized" or "fullscreen"
  std::int64_t timestamp_ms = 0;
  std::uint32_t monitor_count = 1;
  std::optional<std::int64_t> wall_minus_monotonic_ms = std::nullopt;
  bool operator==(const Sample&) const = default;
};

// Input idleness passed the threshold; back-dated to the last input.
struct IdleStarted {
  std::int64_t timestamp_ms = 0;
  std::optional<std::int64_t> wall_minus_monotonic_ms = std::nullopt;
  bool operator==(const IdleStarted&) const = default;
};

// Input resumed after an idle period; the time of detection.
struct IdleEnded {
  std::int64_t timestamp_ms = 0;
  std::optional<std::int64_t> wall_minus_monotonic_ms = std::nullopt;
  bool operator==(const IdleEnded&) const = default;
};

// The session was locked ("screen_locked") or the system is suspending ("system_sleep").
struct Away {
  std::string reason;
  std::int64_t timestamp_ms = 0;
  std::optional<std::int64_t> wall_minus_monotonic_ms = std::nullopt;
  bool operator==(const Away&) const = default;
};

using TrackerEvent = std::variant<Sample, IdleStarted, IdleEnded, Away>;

}  // namespace quorlane::tracker
