/*
 * Deletes rows from the four per-day cache tables, whether all of them, a range of dates or one
 * date, and finds the cached dates a row's span touches. The Result-returning variants stop at the
 * first failing delete; `delete_cached_day` and `clear_daily_caches` run every delete and ignore
 * failures.
 */
#include "db/daily/cached_day_rows.hpp"

#include <algorithm>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kClearTables[] = {
    "DELETE FROM daily_summary_cache",
    "DELETE FROM daily_app_cache",
    "DELETE FROM daily_web_cache",
    "DELETE FROM daily_hour_cache",
};

// Zero-padded "%Y-%m-%d" text sorts like the calendar, so BETWEEN takes both end dates and every
// date between.
constexpr std::string_view kClearRanges[] = {
    "DELETE FROM daily_summary_cache WHERE date_str BETWEEN ?1 AND ?2",
    "DELETE FROM daily_app_cache WHERE date_str BETWEEN ?1 AND ?2",
    "DELETE FROM daily_web_cache WHERE date_str BETWEEN ?1 AND ?2",
    "DELETE FROM daily_hour_cache WHERE date_str BETWEEN ?1 AND ?2",
};

}  // namespace

Result<void> clear_daily_cache_dates(Connection& conn, std::string_view first,
                                     std::string_view last) {
  for (const std::string_view sql : kClearRanges) {
    if (auto deleted = run_statement(conn, sql, first, last); !deleted) return deleted;
  }
  return {};
}

void delete_cached_day(Connection& conn, std::string_view date_str) {
  for (const std::string_view sql : {kDeleteSummary, kDeleteApps, kDeleteWebsites, kDeleteHours}) {
    (void)run_statement(conn, sql, date_str);
  }
}

Result<void> clear_daily_cache_day(Connection& conn, std::string_view date_str) {
  for (const std::string_view sql : {kDeleteSummary, kDeleteApps, kDeleteWebsites, kDeleteHours}) {
    if (auto deleted = run_statement(conn, sql, date_str); !deleted) return deleted;
  }
  return {};
}

Result<void> note_covered_dates(Connection& conn, std::int64_t start_ms, std::int64_t end_ms,
                                std::set<std::string>& dates) {
  if (!within_local_calendar(start_ms)) return {};
  std::string first = local_date_text(start_ms);
  // The row's last instant is end minus one, kept no earlier than the start and no later than the
  // calendar's end. A row ending exactly at midnight thus stays on its start's date, and a row
  // with no length counts only the start's date.
  const std::int64_t last_ms = std::clamp(saturating_sub(end_ms, 1), start_ms, kLastCalendarMs);
  std::string last = local_date_text(last_ms);
  if (last != first) {
    // Only cached dates need clearing, however many days a row spans.
    auto cached = conn.prepare(
        "SELECT date_str FROM daily_summary_cache WHERE date_str > ?1 AND date_str <= ?2");
    if (!cached) return fail(cached.error());
    cached->bind(1, std::string_view(first)).bind(2, std::string_view(last));
    for (;;) {
      auto row = cached->step();
      if (!row) return fail(row.error());
      if (!*row) break;
      // `dates` is a set, so a date touched by several rows is kept once.
      dates.insert(cached->column_text(0));
    }
  }
  dates.insert(std::move(first));
  return {};
}

void clear_daily_caches(Connection& conn) {
  // Every table's delete runs even when an earlier one fails.
  for (const auto sql : kClearTables) (void)run_statement(conn, sql);
}

Result<void> empty_daily_caches(Connection& conn) {
  // Returns at the first failure, leaving the later tables untouched for the caller's rollback.
  for (const auto sql : kClearTables) {
    if (auto deleted = run_statement(conn, sql); !deleted) return deleted;
  }
  return {};
}

}  // namespace quorlane::db
