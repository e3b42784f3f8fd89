#include "db/daily/cache_zone.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/file_util.hpp"
#include "common/local_time.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/settings/settings.hpp"
#include "db/sqlite/row_reader.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kZoneFolder = "/usr/share/zoneinfo";
// Far above any zone file (a few KiB), so that a name of something else is not read whole.
constexpr std::size_t kLargestZoneFile = 1 << 20;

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

// The system's zone file of a name that stays below the zoneinfo folder, none for any other.
std::optional<std::string> zone_file(std::string_view name) {
  const std::filesystem::path relative(name);
  if (name.empty() || relative.is_absolute() ||
      std::ranges::any_of(relative, [](const std::filesystem::path& part) {
        return part == ".." || part == ".";
      })) {
    return std::nullopt;
  }
  const char* folder = std::getenv("TZDIR");
  const std::filesystem::path root = folder != nullptr && *folder != '\0' ? folder : kZoneFolder;
  auto content = files::read_file_within(root / relative, files::Trust::kAny, kLargestZoneFile);
  if (!content) return std::nullopt;
  return std::move(*content);
}

// Whether caches stored with the name `stored_zone` alone were built under the present rules.
bool same_zone_by_name(std::string_view stored_zone, std::string_view zone) {
  if (stored_zone.empty()) return false;
  if (stored_zone == zone) return true;
  const auto stored = zone_file(stored_zone);
  return stored && stored == zone_file(zone);
}

}  // namespace

void drop_caches_of_other_zones(Guarded<Connection>& conn) {
  const std::string zone = local_zone_name();
  const std::string rules = local_zone_rules();
  const std::string stored_rules = get_setting(conn, kCacheZoneRulesKey, "");
  const bool same_zone = stored_rules.empty()
                             ? same_zone_by_name(get_setting(conn, kCacheTimeZoneKey, ""), zone)
                             : stored_rules == rules;
  if (!same_zone) {
    clear_daily_caches(*conn.lock());
  } else {
    auto locked = conn.lock();
    for (const std::string& date : days_out_of_zone(*locked)) {
      (void)clear_daily_cache_day(*locked, date);
    }
  }
  (void)set_setting(conn, kCacheTimeZoneKey, zone);
  (void)set_setting(conn, kCacheZoneRulesKey, rules);
}

}  // namespace quorlane::db
