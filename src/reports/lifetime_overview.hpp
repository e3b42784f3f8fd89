#pragma once
// The all-time overview: totals since the first record, tracked days per day type, the longest
// focus streak, the peak day, categories, top applications and websites, the golden focus hours
// and the busiest weekday. Past days come from the daily caches (completed first), today from its
// rows and the open interval's live part.
// Thread: any command thread. Locks: the cache fill takes and releases `conn`; then the
// open-interval snapshot (its cells one at a time); then `conn` for every query.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_writer.hpp"
#include "common/result.hpp"
#include "reports/report_records.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::reports {

// Tracked days per day type.
struct DayTypeCounts {
  std::int64_t hard_work_days = 0;   // "Hard Work"
  std::int64_t light_days = 0;       // "Light Day"
  std::int64_t online_days = 0;      // "Online Day"
  std::int64_t lazy_work_days = 0;   // "Lazy Work"
  std::int64_t zen_master_days = 0;  // "Zen Master"
  std::int64_t offline_days = 0;     // "Offline Day"
  std::int64_t other_days = 0;       // any other text, "Other" included
  std::int64_t total_days = 0;       // the sum of the seven

  // Counts one day of `day_type`.
  void add(std::string_view day_type);

  bool operator==(const DayTypeCounts&) const = default;
};

// The golden focus hours: a window of this many hours from the busiest start hour, clipped to
// the day; 9 to 11 until anything is recorded.
inline constexpr std::uint32_t kGoldenHoursSpan = 2;
inline constexpr std::uint32_t kLastHourOfDay = 23;
inline constexpr std::uint32_t kDefaultGoldenHourStart = 9;

struct LifetimeOverview {
  std::int64_t total_active_seconds = 0;
  std::int64_t total_idle_seconds = 0;
  std::int64_t total_days_tracked = 0;  // equals day_type_counts.total_days
  std::int64_t all_time_longest_streak_seconds = 0;
  std::optional<std::string> peak_day_date;  // "%Y-%m-%d"; none without active seconds
  std::int64_t peak_day_active_seconds = 0;
  std::vector<CategoryStat> top_categories;  // every category, then "Idle"
  DayTypeCounts day_type_counts;
  // Busiest local start hour of active rows, and the hour kGoldenHoursSpan later, at most
  // kLastHourOfDay; kDefaultGoldenHourStart when nothing is recorded.
  std::uint32_t golden_focus_hour_start = kDefaultGoldenHourStart;
  std::uint32_t golden_focus_hour_end = kDefaultGoldenHourStart + kGoldenHoursSpan;
  std::string peak_day_of_week = "Tuesday";  // busiest local start weekday of active rows
  std::vector<AppStat> top_apps;             // at most 5
  std::vector<WebsiteStat> top_websites;     // at most 10, then "Other Websites"
};

// The overview as of the database clock's now; past days are first cached where missing, and a
// day that cannot be cached is left out. The error is SQLite's text when a query of the caches
// or of today's rows cannot be prepared or fails while running.
// REQUIRES: `conn` not held by the caller.
[[nodiscard]] Result<LifetimeOverview> build_lifetime_overview(db::Database& db);

// Writes the member "day_type_counts" with its object into the enclosing object of `w`.
void serialize_day_type_counts(json::Writer& w, const DayTypeCounts& counts);

// Writes the overview as one JSON object, members in field order.
void serialize_lifetime_overview(json::Writer& w, const LifetimeOverview& overview);

}  // namespace quorlane::reports
