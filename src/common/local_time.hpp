#pragma once
// Local calendar time of the system's time zone (TZ honoured, daylight-saving rules included) for
// UTC epoch milliseconds, and the way back from a local date and time to the instants naming it.
// Thread: any; the C library's zone data is read under its own lock.
#include <cstdint>
#include <optional>

namespace quorlane::local_time {

// A local date and time with its milliseconds, as a wall clock shows it.
struct LocalDateTime {
  std::int64_t year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
  int millisecond = 0;
  int weekday = 4;         // 0 Sunday .. 6 Saturday
  int utc_offset_sec = 0;  // the zone's offset from UTC at that instant

  bool same_wall_time(const LocalDateTime& other) const;
};

// The local date and time of an instant; none when its year is beyond what the C library
// represents.
[[nodiscard]] std::optional<LocalDateTime> to_local(std::int64_t utc_ms);

// The instants (UTC ms) at which local clocks show `local` (offset and weekday ignored): none when
// a clock change skips it, two when one repeats it.
struct Instants {
  int count = 0;
  std::int64_t earliest = 0;
  std::int64_t latest = 0;
};
[[nodiscard]] Instants from_local(const LocalDateTime& local);

// The single instant of `local`, or none when it names zero or two instants.
[[nodiscard]] std::optional<std::int64_t> single_instant(const LocalDateTime& local);

}  // namespace quorlane::local_time
