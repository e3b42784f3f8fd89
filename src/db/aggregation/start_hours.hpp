#pragma once
// The local hour and weekday of a row's start as the database's own conversion gives them
// (strftime('%H' / '%w', datetime(start_time/1000, 'unixepoch', 'localtime'))), computed without
// the database for starts in 1971..2037, where it converts with the zone's offset at that
// instant: the offsets are looked up once per clock change instead of once per row.
// Sums of seconds per hour and weekday follow SQL's SUM over integers.
// Thread: any; a table is not shared.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quorlane::db {

// The starts (UTC ms) converted here: [kDirectHoursFromMs, kDirectHoursToMs).
inline constexpr std::int64_t kDirectHoursFromMs = 31'536'000'000;   // 1971-01-01T00:00:00Z
inline constexpr std::int64_t kDirectHoursToMs = 2'145'916'800'000;  // 2038-01-01T00:00:00Z

struct StartHour {
  std::int64_t hour = 0;     // 0..23
  std::int64_t weekday = 0;  // 0 Sunday .. 6 Saturday
};

// The zone's offsets from UTC over [from_ms, to_ms] (probed every six hours, so clock changes
// less than six hours apart are not all seen), and the hour and weekday of starts within it.
class StartHourTable {
 public:
  // REQUIRES: kDirectHoursFromMs <= from_ms <= to_ms < kDirectHoursToMs.
  StartHourTable(std::int64_t from_ms, std::int64_t to_ms);

  // The hour and weekday of a start; outside the table's span the offset is looked up directly.
  // REQUIRES: kDirectHoursFromMs <= start_ms < kDirectHoursToMs.
  [[nodiscard]] StartHour of(std::int64_t start_ms);

 private:
  struct Period {
    std::int64_t from = 0;  // UTC seconds
    std::int64_t offset = 0;
  };

  std::int64_t offset_at(std::int64_t s);

  std::int64_t to_;
  std::vector<Period> periods_;
  std::size_t cursor_ = 0;
};

// Seconds per group key 0..N-1 plus one group for a NULL key, as SUM() over integers grouped by
// that key: a group exists once a row falls in it, and a sum leaving the 64-bit range fails the
// whole grouping.
template <std::size_t N>
class GroupSums {
 public:
  void add(std::optional<std::int64_t> key, std::int64_t seconds) {
    const std::size_t slot =
        key && *key >= 0 && std::cmp_less(*key, N) ? static_cast<std::size_t>(*key) : N;
    if (key && slot == N) failed_ = true;  // a value the conversion never gives
    present_[slot] = true;
    if (__builtin_add_overflow(sums_[slot], seconds, &sums_[slot])) failed_ = true;
  }

  // The key with the largest sum, the smallest key among equals; none when there is no group,
  // the NULL group wins, or a sum overflowed.
  [[nodiscard]] std::optional<std::uint32_t> busiest() const {
    if (failed_) return std::nullopt;
    std::optional<std::size_t> best;
    for (std::size_t slot = 0; slot <= N; ++slot) {
      if (present_[slot] && (!best || sums_[slot] > sums_[*best])) best = slot;
    }
    if (!best || *best == N) return std::nullopt;
    return static_cast<std::uint32_t>(*best);
  }

  [[nodiscard]] bool failed() const { return failed_; }

  // The sum of group `key`, none when no row fell in it.
  [[nodiscard]] std::optional<std::int64_t> sum_of(std::size_t key) const {
    if (key >= N || !present_[key]) return std::nullopt;
    return sums_[key];
  }

 private:
  std::array<std::int64_t, N + 1> sums_{};
  std::array<bool, N + 1> present_{};
  bool failed_ = false;
};

}  // namespace quorlane::db
