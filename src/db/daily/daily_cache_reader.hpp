#pragma once
// Reads of the per-day cache tables for the reports: the summary rows of chosen days, the
// application, site and day-type figures summed over a set of cached days, and the start-hour
// figures of the days before a date. Every query of
// these tables lives here or in daily_cache.cpp, which writes them.
// Rows that break the store's column rules are left out; a query that cannot be prepared, or
// fails while running, answers SQLite's text instead of what was read so far.
// Thread: any. REQUIRES for every function: the caller holds the `conn` lock.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// A day's figures as its summary row holds them.
struct CachedDaySummary {
  std::int64_t active_seconds = 0;
  std::int64_t idle_seconds = 0;
  std::optional<std::string> top_app;
  std::string categories_json;
  std::int64_t longest_core_streak_seconds = 0;
  std::int64_t context_switches = 0;    // 0 when not stored
  double context_switching_rate = 0.0;  // 0 when not stored
};

// The cached days a sum covers: exactly the listed dates, or every date before a date.
class CachedDaySelection {
 public:
  [[nodiscard]] static CachedDaySelection listed(std::span<const std::string> dates) {
    return {dates, std::nullopt};
  }
  [[nodiscard]] static CachedDaySelection before(std::string_view date) { return {{}, date}; }
  [[nodiscard]] std::span<const std::string> dates() const { return dates_; }
  [[nodiscard]] const std::optional<std::string_view>& before_date() const { return before_; }

 private:
  CachedDaySelection(std::span<const std::string> dates, std::optional<std::string_view> before)
      : dates_(dates), before_(before) {}

  std::span<const std::string> dates_;
  std::optional<std::string_view> before_;
};

// An application's seconds and sessions summed over the selected days.
struct CachedAppTotal {
  std::string app_name;
  std::string category;  // of one of its rows
  std::int64_t total_seconds = 0;
  std::int64_t session_count = 0;
};

// A past day with activity: its date, active seconds and day type.
struct CachedDayType {
  std::string date;
  std::int64_t active_seconds = 0;
  std::string day_type;
};

// The summary rows of `dates` that exist, with their dates, in no particular order.
[[nodiscard]] Result<std::vector<std::pair<std::string, CachedDaySummary>>> read_cached_summaries(
    Connection& conn, std::span<const std::string> dates);
// The summary row of `date`, or none when there is none or it breaks the column rules.
[[nodiscard]] Result<std::optional<CachedDaySummary>> read_cached_summary(Connection& conn,
                                                                          std::string_view date);

// Application totals over the selected days, one per application name.
[[nodiscard]] Result<std::vector<CachedAppTotal>> read_cached_app_totals(
    Connection& conn, const CachedDaySelection& days);
// Website seconds over the selected days, one per domain.
[[nodiscard]] Result<std::vector<std::pair<std::string, std::int64_t>>> read_cached_site_totals(
    Connection& conn, const CachedDaySelection& days);

// The next functions cover the days before `date` that have active or idle seconds.
// Their active and idle seconds summed; none when the sum breaks the column rules.
[[nodiscard]] Result<std::optional<std::pair<std::int64_t, std::int64_t>>>
read_cached_activity_totals(Connection& conn, std::string_view date);
// Their stored category texts.
[[nodiscard]] Result<std::vector<std::string>> read_cached_categories_json(Connection& conn,
                                                                           std::string_view date);
// Their day types, in date order.
[[nodiscard]] Result<std::vector<CachedDayType>> read_cached_day_types(Connection& conn,
                                                                       std::string_view date);
// The longest stored core streak of every day before `date` (0 when none); none when it breaks
// the column rules.
[[nodiscard]] Result<std::optional<std::int64_t>> read_cached_longest_streak(Connection& conn,
                                                                             std::string_view date);

// A cached day's window [start_ms, end_ms) and the context switches stored for it.
struct CachedSwitchDay {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::int64_t switches = 0;
};
// The cached days before `date` whose windows lie within [start_ms, end_ms) and whose switch
// count is stored, by window start.
[[nodiscard]] Result<std::vector<CachedSwitchDay>> read_cached_switch_days(Connection& conn,
                                                                           std::int64_t start_ms,
                                                                           std::int64_t end_ms,
                                                                           std::string_view date);

// A cached day whose start-hour rows count every active row starting in [start_ms, end_ms].
struct CachedHourWindow {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

// Stored seconds of active rows by local start hour (0..23) and weekday (0 Sunday .. 6).
struct CachedHourCell {
  std::int64_t hour = 0;
  std::int64_t weekday = 0;
  std::int64_t seconds = 0;
};

// The cached days before `date` whose start hours are stored (not marked as read directly):
// their windows in date order, and their start-hour seconds summed per hour and weekday, in
// (hour, weekday) order.
struct CachedStartHours {
  std::vector<CachedHourWindow> windows;
  std::vector<CachedHourCell> cells;
};
// None when a row breaks the column rules or a sum leaves the 64-bit range.
[[nodiscard]] Result<std::optional<CachedStartHours>> read_cached_start_hours(
    Connection& conn, std::string_view date);

}  // namespace quorlane::db
