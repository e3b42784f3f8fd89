#include "db/daily/cache_zone.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "common/local_time.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/settings/settings.hpp"
#include "db/sqlite/row_reader.hpp"

namespace quorlane::db {
namespace {

// Whether the day's stored window is its window in the present zone. A bound the present zone
// skips was stored as a fallback and is not compared; a text that is no date, or a window that
// covers nothing (no day was built over it), is left alone.
bool window_holds(std::string_view date_text, std::int64_t start_ms, std::int64_t end_ms) {
  const auto date = parse_date(date_text);
  if (!date || end_ms <= start_ms) return true;
  const DayWindow window = local_day_window(*date);
  return (!window.lo || *window.lo == start_ms) && (!window.hi || *window.hi == end_ms);
}

std::vector<std::string> days_out_of_zone(Connection& conn) {
  std::vector<std::string> dates;
  auto stmt = conn.prepare("SELECT date_str, start_ms, end_ms FROM daily_summary_cache");
  if (!stmt) return dates;
  for (auto more = stmt->step(); more && *more; more = stmt->step()) {
    RowReader r(*stmt);
    std::string date = r.text(0);
    const std::int64_t start_ms = r.i64(1);
    const std::int64_t end_ms = r.i64(2);
    if (r.ok() && !window_holds(date, start_ms, end_ms)) dates.push_back(std::move(date));
  }
  return dates;
}

}  // namespace

void drop_caches_of_other_zones(Guarded<Connection>& conn) {
  const std::string zone = local_zone_name();
  if (get_setting(conn, kCacheTimeZoneKey, "") != zone) {
    clear_daily_caches(*conn.lock());
  } else {
    auto locked = conn.lock();
    for (const std::string& date : days_out_of_zone(*locked)) {
      (void)clear_daily_cache_day(*locked, date);
    }
  }
  (void)set_setting(conn, kCacheTimeZoneKey, zone);
}

}  // namespace quorlane::db
