#include "reports/busiest_times.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "common/local_time.hpp"
#include "common/time_units.hpp"
#include "db/statement.hpp"

namespace quorlane::reports {
namespace {

// The database converts instants of the years 1971..2037 (UTC) with the zone's offset at that
// instant; other instants get another treatment and are left to it.
constexpr std::int64_t kDirectFromMs = 31'536'000'000;   // 1971-01-01T00:00:00Z
constexpr std::int64_t kDirectToMs = 2'145'916'800'000;  // 2038-01-01T00:00:00Z
constexpr std::int64_t kOffsetProbeSeconds = 6 * kSecondsPerHour;

constexpr std::string_view kHourByQuery =
    "SELECT\nCAST(strftime('%H', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER) "
    "as hr,\nSUM(duration_seconds) as total_sec\nFROM activity_intervals\nWHERE is_idle = 0\n"
    "GROUP BY hr\nORDER BY total_sec DESC\nLIMIT 1";
constexpr std::string_view kWeekdayByQuery =
    "SELECT\nCAST(strftime('%w', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER) "
    "as dow,\nSUM(duration_seconds) as total_sec\nFROM activity_intervals\nWHERE is_idle = 0\n"
    "GROUP BY dow\nORDER BY total_sec DESC\nLIMIT 1";

// Active rows outside the directly converted years, with the database's own hour and weekday.
constexpr std::string_view kOutsideRows =
    "SELECT CAST(strftime('%H', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "CAST(strftime('%w', datetime(start_time/1000, 'unixepoch', 'localtime')) AS INTEGER), "
    "duration_seconds FROM activity_intervals "
    "WHERE (start_time < ?1 OR start_time >= ?2) AND +is_idle = 0";
constexpr std::string_view kInsideRows =
    "SELECT start_time, duration_seconds FROM activity_intervals "
    "WHERE +start_time >= ?1 AND +start_time < ?2 AND +is_idle = 0";

std::optional<std::uint32_t> first_uint32(db::Connection& conn, std::string_view sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::nullopt;
  const auto row = stmt->step();
  if (!row || !*row || stmt->column_type(0) != SQLITE_INTEGER) return std::nullopt;
  const std::int64_t value = stmt->column_int64(0);
  if (value < 0 || value > 0xFFFF'FFFF) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// Sums per group key (0..n-1, and one group for NULL), as SUM() over integers would: a group
// exists once a row falls in it, and a sum leaving the 64-bit range fails the whole grouping.
template <std::size_t N>
class GroupSums {
 public:
  void add(std::optional<std::int64_t> key, std::int64_t seconds) {
    const std::size_t slot = key && *key >= 0 && *key < static_cast<std::int64_t>(N)
                                 ? static_cast<std::size_t>(*key)
                                 : N;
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

 private:
  std::array<std::int64_t, N + 1> sums_{};
  std::array<bool, N + 1> present_{};
  bool failed_ = false;
};

// The zone's offsets from UTC over a span of seconds, one entry per clock change.
class OffsetTable {
 public:
  OffsetTable(std::int64_t from_s, std::int64_t to_s) : to_(to_s) {
    std::int64_t offset = offset_at(from_s);
    periods_.push_back({from_s, offset});
    for (std::int64_t t = from_s; t < to_s;) {
      const std::int64_t next = std::min(t + kOffsetProbeSeconds, to_s);
      const std::int64_t next_offset = offset_at(next);
      if (next_offset != offset) {
        periods_.push_back({first_change(t, next, offset), next_offset});
        offset = next_offset;
      }
      t = next;
    }
  }

  // The offset in force at `s`; outside the table's span it is looked up directly.
  std::int64_t at(std::int64_t s) {
    if (s < periods_.front().from || s > to_) return offset_at(s);
    if (s < periods_[cursor_].from ||
        (cursor_ + 1 < periods_.size() && s >= periods_[cursor_ + 1].from)) {
      const auto it = std::upper_bound(periods_.begin(), periods_.end(), s,
                                       [](std::int64_t v, const Period& p) { return v < p.from; });
      cursor_ = static_cast<std::size_t>(it - periods_.begin()) - 1;
    }
    return periods_[cursor_].offset;
  }

 private:
  struct Period {
    std::int64_t from = 0;
    std::int64_t offset = 0;
  };

  static std::int64_t offset_at(std::int64_t s) {
    return local_fields(s * 1000).utc_offset_seconds;
  }

  // The first second in (before, after] whose offset differs from `offset`.
  static std::int64_t first_change(std::int64_t before, std::int64_t after, std::int64_t offset) {
    while (after - before > 1) {
      const std::int64_t mid = before + (after - before) / 2;
      (offset_at(mid) == offset ? before : after) = mid;
    }
    return after;
  }

  std::int64_t to_;
  std::vector<Period> periods_;
  std::size_t cursor_ = 0;
};

std::optional<std::int64_t> single_integer(db::Connection& conn, std::string_view sql,
                                           std::int64_t bound) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::nullopt;
  stmt->bind(1, bound);
  const auto row = stmt->step();
  if (!row || !*row || stmt->column_type(0) != SQLITE_INTEGER) return std::nullopt;
  return stmt->column_int64(0);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

struct Sums {
  GroupSums<24> hours;
  GroupSums<7> weekdays;
};

// Adds the rows outside the directly converted years; false when a value is not an integer.
bool add_outside_rows(db::Connection& conn, Sums& sums) {
  auto stmt = conn.prepare(kOutsideRows);
  if (!stmt) return false;
  stmt->bind(1, kDirectFromMs).bind(2, kDirectToMs);
  for (auto more = stmt->step(); more; more = stmt->step()) {
    if (!*more) return true;
    if (stmt->column_type(2) != SQLITE_INTEGER) return false;
    const auto key = [&](int column) -> std::optional<std::int64_t> {
      if (stmt->is_null(column)) return std::nullopt;
      return stmt->column_int64(column);
    };
    sums.hours.add(key(0), stmt->column_int64(2));
    sums.weekdays.add(key(1), stmt->column_int64(2));
  }
  return false;
}

// Adds the rows of the directly converted years; false when a value is not an integer.
bool add_inside_rows(db::Connection& conn, Sums& sums) {
  const auto first = single_integer(
      conn, "SELECT MIN(start_time) FROM activity_intervals WHERE start_time >= ?1", kDirectFromMs);
  const auto last = single_integer(
      conn, "SELECT MAX(start_time) FROM activity_intervals WHERE start_time < ?1", kDirectToMs);
  if (!first || !last || *first > *last) return true;  // no row in those years
  OffsetTable offsets(*first / 1000, *last / 1000);
  auto stmt = conn.prepare(kInsideRows);
  if (!stmt) return false;
  stmt->bind(1, kDirectFromMs).bind(2, kDirectToMs);
  for (auto more = stmt->step(); more; more = stmt->step()) {
    if (!*more) return true;
    if (stmt->column_type(0) != SQLITE_INTEGER || stmt->column_type(1) != SQLITE_INTEGER) {
      return false;
    }
    const std::int64_t utc_s = stmt->column_int64(0) / 1000;
    const std::int64_t local_s = utc_s + offsets.at(utc_s);
    const std::int64_t seconds = stmt->column_int64(1);
    sums.hours.add(floor_div(local_s, kSecondsPerHour) % kHoursPerDay, seconds);
    sums.weekdays.add((floor_div(local_s, kSecondsPerDay) + 4) % 7,
                      seconds);  // 1970-01-01: Thursday
  }
  return false;
}

}  // namespace

BusiestTimes busiest_start_times_by_query(db::Connection& conn) {
  return BusiestTimes{first_uint32(conn, kHourByQuery), first_uint32(conn, kWeekdayByQuery)};
}

BusiestTimes busiest_start_times(db::Connection& conn) {
  Sums sums;
  if (!add_outside_rows(conn, sums) || !add_inside_rows(conn, sums)) {
    return busiest_start_times_by_query(conn);
  }
  return BusiestTimes{sums.hours.busiest(), sums.weekdays.busiest()};
}

}  // namespace quorlane::reports
