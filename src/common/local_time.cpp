/*
 * Converts between epoch instants and the local calendar by calling localtime_r and reading
 * tm_gmtoff, the offset in force at an instant. The reverse direction, from a wall-clock time to
 * instants, guesses the offsets around that time and keeps each guess that localtime_r confirms.
 * local_zone_rules fingerprints the zone by stepping a week at a time from 1970 to 2100, bisecting
 * each offset change to the second and hashing what it finds.
 */
#include "common/local_time.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "common/time_units.hpp"

namespace quorlane {
namespace {

// Rounds toward negative infinity: -1500 ms gives -1 with remainder -500, so -2 seconds, one
// second below what truncation gives.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t q = value / divisor;
  return (value % divisor < 0) ? q - 1 : q;
}

std::tm local_tm(std::int64_t epoch_seconds) {
  const auto t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// tm_year counts from 1900 and tm_mon from 0, hence the corrections.
std::chrono::year_month_day date_of(const std::tm& tm) {
  return std::chrono::year_month_day{std::chrono::year{tm.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(tm.tm_mday)}};
}

// The wall-clock time read as if it were UTC: instant = wall - offset for the offset in force.
std::int64_t wall_seconds(std::chrono::year_month_day date, LocalTimeOfDay time) {
  // The second day of 1970 at 01:00:00 gives 1 * 86400 + 3600 = 90000.
  const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
  return days * kSecondsPerDay + std::int64_t{time.hour} * kSecondsPerHour +
         std::int64_t{time.minute} * kSecondsPerMinute + time.second;
}

bool all_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int to_int(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The span and the step at which local_zone_rules looks at the offsets.
constexpr std::int64_t kRulesFrom = 0;            // 1970-01-01
constexpr std::int64_t kRulesTo = 4'102'444'800;  // 2100-01-01
constexpr std::int64_t kRulesStep = 7 * kSecondsPerDay;

// FNV-1a over the bytes of 64-bit values.
class RulesHash {
 public:
  void add(std::int64_t value) {
    for (int byte = 0; byte < 8; ++byte) {
      // Bytes are taken low byte first by shifting, so the hash does not depend on the host's byte
      // order.
      hash_ ^= (static_cast<std::uint64_t>(value) >> (8 * byte)) & 0xffU;
      hash_ *= 1'099'511'628'211ULL;
    }
  }
  [[nodiscard]] std::string text() const {
    char buf[20];
    const int n = std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash_));
    return {buf, static_cast<std::size_t>(n)};
  }

 private:
  std::uint64_t hash_ = 14'695'981'039'346'656'037ULL;
};

// The first second after `before` whose offset is not `offset`, given that `after`'s is not.
std::int64_t offset_change(std::int64_t before, std::int64_t after, std::int64_t offset) {
  // The bisection keeps `before` at the old offset and `after` at another one; a one-week span
  // takes about twenty steps.
  while (after - before > 1) {
    const std::int64_t middle = before + (after - before) / 2;
    (local_tm(middle).tm_gmtoff == offset ? before : after) = middle;
  }
  return after;
}

}  // namespace

LocalFields local_fields(std::int64_t epoch_ms) {
  const std::tm tm = local_tm(floor_div(epoch_ms, 1000));
  return LocalFields{date_of(tm), LocalTimeOfDay{tm.tm_hour, tm.tm_min, tm.tm_sec}, tm.tm_gmtoff};
}

std::chrono::year_month_day local_date_of(std::int64_t epoch_ms) {
  return date_of(local_tm(floor_div(epoch_ms, 1000)));
}

LocalOccurrences occurrences_of_local_time(std::chrono::year_month_day date, LocalTimeOfDay time) {
  const std::int64_t wall = wall_seconds(date, time);
  // The offsets in force around the wall time cover both sides of any change near it; each
  // candidate instant is kept only when the zone really shows that wall time there.
  constexpr std::int64_t kProbes[] = {-kSecondsPerDay, -kSecondsPerDay / 2, 0, kSecondsPerDay / 2,
                                      kSecondsPerDay};
  std::array<std::int64_t, std::size(kProbes)> offsets{};
  std::size_t distinct = 0;
  for (const std::int64_t probe : kProbes) {
    // Any instant that shows this wall time lies less than a day from it, inside the probed range;
    // up to five distinct offsets are kept.
    const std::int64_t offset = local_tm(wall + probe).tm_gmtoff;
    if (std::find(offsets.begin(), offsets.begin() + distinct, offset) ==
        offsets.begin() + distinct) {
      offsets[distinct++] = offset;
    }
  }
  LocalOccurrences found;
  // When the clocks go back an hour, both offsets are confirmed and give two instants an hour
  // apart; in a skipped hour neither is, and both fields stay empty.
  for (std::size_t i = 0; i < distinct; ++i) {
    const std::int64_t instant = wall - offsets[i];
    if (local_tm(instant).tm_gmtoff != offsets[i]) continue;
    if (!found.earliest || instant < *found.earliest) found.earliest = instant;
    if (!found.latest || instant > *found.latest) found.latest = instant;
  }
  return found;
}

std::string format_date(std::chrono::year_month_day date) {
  char buf[24];
  const int n =
      std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return {buf, static_cast<std::size_t>(n)};
}

std::optional<std::chrono::year_month_day> parse_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!all_digits(y) || !all_digits(m) || !all_digits(d)) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{to_int(y)},
                                         std::chrono::month{static_cast<unsigned>(to_int(m))},
                                         std::chrono::day{static_cast<unsigned>(to_int(d))}};
  // ok() refuses month 00 or 13, day 00, and days past the month's end such as 02-29 outside a
  // leap year.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string local_zone_name() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
    // A leading ':' is stripped, as in the POSIX form of TZ.
    return {tz[0] == ':' ? tz + 1 : tz};
  }
  std::error_code error;
  // The error_code overload does not throw; when /etc/localtime is not a symbolic link the error
  // is set and the name falls back.
  const std::string target = std::filesystem::read_symlink("/etc/localtime", error).string();
  constexpr std::string_view kZoneFolder = "zoneinfo/";
  if (const auto at = target.rfind(kZoneFolder); !error && at != std::string::npos) {
    return target.substr(at + kZoneFolder.size());
  }
  return "localtime";
}

std::string local_zone_rules() {
  RulesHash hash;
  std::int64_t at = kRulesFrom;
  std::int64_t offset = local_tm(at).tm_gmtoff;
  hash.add(offset);
  while (at < kRulesTo) {
    const std::int64_t next = std::min(at + kRulesStep, kRulesTo);
    // A week that ends on the same offset is skipped whole, so a change and its reversal inside
    // that week are not seen.
    if (local_tm(next).tm_gmtoff == offset) {
      at = next;
      continue;
    }
    at = offset_change(at, next, offset);
    offset = local_tm(at).tm_gmtoff;
    // Each change contributes both its instant and the new offset to the hash.
    hash.add(at);
    hash.add(offset);
  }
  return hash.text();
}

}  // namespace quorlane
