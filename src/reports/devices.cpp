/*
 * Lists the devices that have recorded activity and writes them as a JSON array.
 * query_available_devices takes the connection lock itself and picks one of two queries. It reads
 * the kept per-device counts when device_list_kept reports them, and otherwise groups
 * activity_intervals directly. Both queries yield name, platform, count and last end time in that
 * column order.
 */
#include "reports/devices.hpp"

#include <string_view>

#include "db/database.hpp"
#include "db/intervals/device_list.hpp"
#include "db/sqlite/row_reader.hpp"

namespace quorlane::reports {
namespace {

// Grouping by name and platform lists a device once per platform. Rows with a NULL platform form
// their own group, which is shown as 'windows'.
constexpr std::string_view kDevicesQuery =
    "SELECT COALESCE(device_name, 'Unknown'), COALESCE(os_platform, 'windows'), COUNT(*), "
    "MAX(end_time)\n"
    "FROM activity_intervals\n"
    "WHERE device_name IS NOT NULL AND device_name != ''\n"
    "GROUP BY device_name, os_platform\n"
    "ORDER BY MAX(end_time) DESC";

// The same list from the kept counts: one row per device. Of devices last active at the same
// time, the grouped query lists them in the order of its groups.
constexpr std::string_view kKeptDevicesQuery =
    "SELECT device_name, CASE WHEN platform_missing THEN 'windows' ELSE os_platform END, "
    "interval_count, last_active_ms\n"
    "FROM device_counts\n"
    "ORDER BY last_active_ms DESC, device_name, platform_missing DESC, os_platform";

}  // namespace

Result<std::vector<DeviceInfo>> query_available_devices(db::Database& db) {
  auto conn = db.conn->lock();
  // The query is chosen under the same lock that prepares and runs it.
  auto stmt = conn->prepare(db::device_list_kept(*conn) ? kKeptDevicesQuery : kDevicesQuery);
  if (!stmt) return fail(stmt.error());
  std::vector<DeviceInfo> devices;
  auto walked = db::for_each_row(*stmt, [&devices](const db::Statement& s) {
    db::RowReader r(s);
    // A row with any unreadable column is dropped rather than failing the whole list.
    DeviceInfo device{r.text(0), r.text(1), r.i64(2), r.i64(3)};
    if (r.ok()) devices.push_back(std::move(device));
  });
  if (!walked) return fail(std::move(walked.error()));
  return devices;
}

void serialize_devices(json::Writer& w, std::span<const DeviceInfo> devices) {
  w.begin_array();
  for (const auto& d : devices) {
    w.begin_object()
        .member("device_name", d.device_name)
        .member("os_platform", d.os_platform)
        .member("interval_count", d.interval_count)
        .member("last_active_ms", d.last_active_ms)
        .end_object();
  }
  w.end_array();
}

}  // namespace quorlane::reports
