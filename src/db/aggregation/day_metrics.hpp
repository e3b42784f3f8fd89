#pragma once
// The day-level figures the daily caches store and the reports show: the longest "Core Work"
// streak, the day type, the productive percentage, context switches with their hourly rate, and
// the name with the most seconds in a totals map. The streak and the switch count read
// activity_intervals through the connection the caller holds (one query for both when asked
// together, see WindowMetricWalk for callers that read the rows anyway); the other three are
// pure.
// Thread: the caller's; the two queries run under the connection lock the caller holds and take
// no lock themselves. Nothing here writes to the database or keeps state between calls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/aggregation/window_metric_walk.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// Optional inputs the metric queries share.
struct MetricScope {
  std::optional<std::string> device_name;  // only this device's rows (and live piece)
  // Upper bound on every row's stored span, when the caller knows one (see WindowFilter).
  std::optional<std::int64_t> longest_row_span;
};

// Seconds of the longest run of "Core Work" rows in [start_ms, end_ms), active rows only, each
// row corrected and clipped as the aggregation rules say; pieces at most 90 s apart continue a
// run and the gap adds nothing; any other category ends it. The live span, when given, is a
// last "Core Work" piece. 0 when there is none. The error is SQLite's text when the query cannot
// be prepared or fails while running. REQUIRES: the caller holds the connection lock.
[[nodiscard]] Result<std::int64_t> longest_core_work_streak(Connection& conn, std::int64_t start_ms,
                                                            std::int64_t end_ms,
                                                            const std::optional<LiveCoreSpan>& live,
                                                            const MetricScope& scope = {});

// The day types, as stored in the summary cache and shown on the page.
namespace day_types {
inline constexpr std::string_view kOfflineDay = "Offline Day";
inline constexpr std::string_view kHardWork = "Hard Work";
inline constexpr std::string_view kLightDay = "Light Day";
inline constexpr std::string_view kOnlineDay = "Online Day";
inline constexpr std::string_view kLazyWork = "Lazy Work";
inline constexpr std::string_view kZenMaster = "Zen Master";
inline constexpr std::string_view kOther = "Other";
}  // namespace day_types

// One of the day types, from the active seconds and the category totals of a day.
[[nodiscard]] std::string_view classify_day_type(std::int64_t active_seconds,
                                                 const SecondsByName& categories);

// Share of the productive categories in the active seconds, rounded to a whole number (halves
// away from zero) and capped at 100; 0 when active_seconds < 1.
[[nodiscard]] double compute_productive_percentage(std::int64_t active_seconds,
                                                   const SecondsByName& categories);

// Switches between blocks of different activity (application, and site for browsers) that last
// 5 s or more and lie at most 120 s apart, in [start_ms, end_ms); the live piece, when given and
// of the filtered device, joins or follows the stored rows. The rate is 0 unless
// active_seconds >= 900 and there is a switch. The error is SQLite's text when the query cannot
// be prepared or fails while running. REQUIRES: the caller holds the connection lock.
[[nodiscard]] Result<ContextSwitches> count_context_switches(
    Connection& conn, std::int64_t start_ms, std::int64_t end_ms, std::int64_t active_seconds,
    const std::optional<LivePiece>& live, const MetricScope& scope = {});

// The streak and the switch count from one query over the window's rows, each as its own
// function above gives it, and the same error.
struct WindowMetrics {
  std::int64_t streak = 0;
  ContextSwitches switches;
};
[[nodiscard]] Result<WindowMetrics> window_metrics(Connection& conn, std::int64_t start_ms,
                                                   std::int64_t end_ms, std::int64_t active_seconds,
                                                   const std::optional<LiveCoreSpan>& live_core,
                                                   const std::optional<LivePiece>& live_piece,
                                                   const MetricScope& scope = {});

// The name with the most seconds, ties to the byte-wise smallest name; "Research & Reading" for
// an empty map.
[[nodiscard]] std::string top_entry_by_seconds(const SecondsByName& totals);

}  // namespace quorlane::db
