#pragma once
// The rules every reader applies when it sums stored activity rows over a time window: which rows
// a window reads, the duration sanity correction of a row's end, clipping and counted seconds,
// idle against active totals, the website key, one-decimal percentages, and local calendar days.
// The daily caches, the day metrics and every report build on these, so that all of them count
// the same seconds. Thread: any; the functions taking a Statement or Connection run under the
// connection lock the caller holds and take no lock themselves.
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/sqlite/connection.hpp"
#include "db/sqlite/statement.hpp"

namespace quorlane::db {

// A stored row as the aggregating readers select it, columns in this order:
// start_time, end_time, duration_seconds, app_name, site_domain, category, is_idle.
struct AggregationRow {
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t duration_seconds = 0;
  std::string app_name;
  std::optional<std::string> site_domain;
  std::string category;
  bool is_idle = false;  // the stored value is exactly 1
};

// The SELECT list that `read_aggregation_row` reads.
inline constexpr std::string_view kAggregationColumns =
    "start_time, end_time, duration_seconds, app_name, site_domain, category, is_idle";

// Reads columns 0..6 of the current row; none when a value has the wrong type (NULL, REAL or
// text where an integer belongs, non-text or invalid UTF-8 where text belongs) or is_idle lies
// outside the signed 32-bit range. Callers skip such rows.
[[nodiscard]] std::optional<AggregationRow> read_aggregation_row(const Statement& stmt);

// The end to use for a row: start_time + duration_seconds * 1000 when duration_seconds > 0 and
// the stored span in whole seconds exceeds duration_seconds + 5; the stored end_time otherwise.
[[nodiscard]] std::int64_t corrected_end(std::int64_t start_time, std::int64_t end_time,
                                         std::int64_t duration_seconds);

// A row (or the open interval) clipped to a window [lo, hi) and the seconds it contributes.
struct CountedSpan {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::int64_t seconds = 0;
};

// Clips a row, `end` being its corrected end: none when it does not overlap [lo, hi) or counts 0
// seconds or less. A row wholly inside the window counts its stored duration_seconds (even when
// that exceeds its span); a clipped row counts its clipped span in whole seconds, truncated.
[[nodiscard]] std::optional<CountedSpan> counted_seconds(std::int64_t start_time, std::int64_t end,
                                                         std::int64_t duration_seconds,
                                                         std::int64_t lo, std::int64_t hi);

// The dashboard's form of `counted_seconds`: none only when the row does not overlap the window;
// a row counting less than 0 seconds counts 0 and still counts as a session and entries.
[[nodiscard]] std::optional<CountedSpan> dashboard_counted_seconds(std::int64_t start_time,
                                                                   std::int64_t end,
                                                                   std::int64_t duration_seconds,
                                                                   std::int64_t lo,
                                                                   std::int64_t hi);

// The not-yet-stored part of the open interval (live_start_ms, live_seconds, ending now) as a
// window counts it: none unless live_seconds > 0, now > lo and live_start_ms < hi. Its end is
// corrected with live_seconds as the duration; wholly inside it counts live_seconds, clipped it
// counts its clipped span in whole seconds and nothing when that span is under 1000 ms.
[[nodiscard]] std::optional<CountedSpan> counted_live_seconds(std::int64_t live_start_ms,
                                                              std::int64_t live_seconds,
                                                              std::int64_t now_ms, std::int64_t lo,
                                                              std::int64_t hi);

// The key under which an active row's seconds go into the websites totals: a non-blank domain as
// stored ("Other Websites" for the placeholder "Browser Navigation"); "Other Websites" for a
// browser row without a domain; none for any other row.
[[nodiscard]] std::optional<std::string> website_key(std::string_view app_name,
                                                     const std::optional<std::string>& site_domain);

// round(part / whole * 100 * 10) / 10 in double precision, halves away from zero; 0 when
// whole <= 0.
[[nodiscard]] double share_percentage(std::int64_t part, std::int64_t whole);

// Bounds (UTC ms) of a local calendar day: lo at local 00:00:00.000 (the earlier instant when
// that time occurs twice), hi at local 23:59:59 plus 999 ms (the later instant when it occurs
// twice). A bound whose local time is skipped by the clocks is none; the caller falls back.
struct DayWindow {
  std::optional<std::int64_t> lo;
  std::optional<std::int64_t> hi;
};
[[nodiscard]] DayWindow local_day_window(std::chrono::year_month_day date);

// The local calendar date as "%Y-%m-%d" text, of an instant (UTC ms) or of a date.
[[nodiscard]] std::string local_date_text(std::int64_t instant_ms);
[[nodiscard]] std::string local_date_text(std::chrono::year_month_day date);

using SecondsByName = std::unordered_map<std::string, std::int64_t>;

// One application's totals within a window.
struct AppTotals {
  std::int64_t total_seconds = 0;
  std::int64_t session_count = 0;
  SecondsByName categories;  // the application's own seconds per category
};

// What a reader accumulates while it walks a window's rows.
struct WindowTotals {
  std::int64_t active_seconds = 0;
  std::int64_t idle_seconds = 0;
  SecondsByName categories;
  std::unordered_map<std::string, AppTotals> apps;
  SecondsByName websites;

  // Adds a counted row: an idle row to idle_seconds only; an active row to active_seconds, its
  // category, its application (one more session) and its website key, if any.
  void add(const AggregationRow& row, std::int64_t counted);
};

// Which rows a window query reads: end_time > lo AND start_time < hi, optionally only active
// rows and only one device's rows.
struct WindowFilter {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  bool active_only = false;
  std::optional<std::string> device_name;
  // An upper bound on end_time - start_time over every stored row (see `longest_row_span`).
  // With it the query seeks by start time, which keeps windows far in the past cheap; without
  // it the query seeks by end time, which walks every row after the window's start.
  std::optional<std::int64_t> longest_row_span;
  // When no bound is given above, take the store's known one (see db/intervals/row_span.hpp).
  // Switched off only to compare the two access paths.
  bool use_known_span = true;
  // Rows in (start_time, id) order: read in the start time index's own order when the query
  // seeks by start time, sorted otherwise (walking that index would read every row).
  bool in_start_order = false;
};

// Prepares "SELECT <columns> FROM activity_intervals WHERE <filter> [start order] <order_by>" and
// binds the filter's values; the error is SQLite's message. `columns` and `order_by` are SQL of the
// program, never outside text.
[[nodiscard]] Result<Statement> prepare_window_query(Connection& conn, std::string_view columns,
                                                     const WindowFilter& filter,
                                                     std::string_view order_by);

// The largest end_time - start_time of any stored row with an id from `from_id` on, at least 0
// (0 when there is none); none when it cannot be read. Walks those rows once.
[[nodiscard]] std::optional<std::int64_t> longest_row_span(
    Connection& conn, std::int64_t from_id = std::numeric_limits<std::int64_t>::min());

}  // namespace quorlane::db
