#include "db/daily/cached_day_rows.hpp"

#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kClearTables[] = {
    "DELETE FROM daily_summary_cache",
    "DELETE FROM daily_app_cache",
    "DELETE FROM daily_web_cache",
    "DELETE FROM daily_hour_cache",
};

}  // namespace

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

void clear_daily_caches(Connection& conn) {
  for (const auto sql : kClearTables) (void)run_statement(conn, sql);
}

}  // namespace quorlane::db
