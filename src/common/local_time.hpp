#pragma once
// Conversions between UTC instants and the system's local calendar time (TZ honoured, zoneinfo
// through the C library), correct across daylight-saving and other offset changes: a local time
// may occur once, twice (clocks going back) or not at all (clocks going forward).
// Thread: any. The zone is the one loaded by the C library; whoever changes TZ calls tzset().
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane {

// The span of instants (UTC ms) whose local calendar dates the program represents: years 0001 to
// 9999, kept a day inside those limits so that no zone offset leaves them. Times outside it (a
// stored or received value can be any 64-bit number) have no local date; whoever walks or names
// local days treats them as out of range.
inline constexpr std::int64_t kFirstCalendarMs = -62'135'596'800'000 + 86'400'000;  // 0001-01-02
inline constexpr std::int64_t kLastCalendarMs = 253'402'300'799'999 - 86'400'000;   // 9999-12-30

[[nodiscard]] constexpr bool within_local_calendar(std::int64_t utc_ms) {
  return utc_ms >= kFirstCalendarMs && utc_ms <= kLastCalendarMs;
}

// A local wall-clock time of day, whole seconds.
struct LocalTimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The local calendar date and time of an instant, with the zone's offset from UTC at that instant.
struct LocalFields {
  std::chrono::year_month_day date;
  LocalTimeOfDay time;
  std::int64_t utc_offset_seconds = 0;
};

// The instants (UTC epoch seconds) at which a local wall-clock time occurs: both none when the
// clocks skip it, equal when it occurs once, earliest < latest when it occurs twice.
struct LocalOccurrences {
  std::optional<std::int64_t> earliest;
  std::optional<std::int64_t> latest;
};

// Local date, time and offset of `epoch_ms` (the millisecond part is dropped toward the past).
[[nodiscard]] LocalFields local_fields(std::int64_t epoch_ms);

// Local calendar date of `epoch_ms`.
[[nodiscard]] std::chrono::year_month_day local_date_of(std::int64_t epoch_ms);

// Every instant at which the wall-clock time `time` of `date` occurs in the local zone.
[[nodiscard]] LocalOccurrences occurrences_of_local_time(std::chrono::year_month_day date,
                                                         LocalTimeOfDay time);

// The name of the local zone: TZ when it is set (without a leading ':'), else the zoneinfo name
// that /etc/localtime links to, else "localtime". Two names may stand for the same rules.
[[nodiscard]] std::string local_zone_name();

// A short text that stands for the local zone's rules: its offset from UTC and every instant
// (to the second) at which that offset changed or will change from 1970 to 2100, as the C library
// gives them. Two names of one zone give the same text; zones that differ in that time give
// different ones, unless they differ only by changes there and back within a week.
[[nodiscard]] std::string local_zone_rules();

// "YYYY-MM-DD": the year zero-padded to four digits, month and day to two (the form SQLite's
// strftime('%Y-%m-%d') gives, so that texts of both sides compare equal and sort by date).
[[nodiscard]] std::string format_date(std::chrono::year_month_day date);

// Reads exactly "YYYY-MM-DD" (ten characters, digits where digits stand) naming a real calendar
// date; anything else gives none.
[[nodiscard]] std::optional<std::chrono::year_month_day> parse_date(std::string_view text);

}  // namespace quorlane
