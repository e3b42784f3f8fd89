#pragma once
// The devices that have recorded activity, for the page's device filter.
// Thread: any command thread. Locks: takes `conn` of the Database for the one query.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/json_writer.hpp"
#include "common/result.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::reports {

// One device and platform pair of the stored rows.
struct DeviceInfo {
  std::string device_name;
  std::string os_platform;  // "windows" when the row has none
  std::int64_t interval_count = 0;
  std::int64_t last_active_ms = 0;  // the largest end_time of its rows

  bool operator==(const DeviceInfo&) const = default;
};

// Every named device (rows without a name are left out) with its row count, most recently active
// first; a device stored under two platforms appears twice. Unreadable rows are skipped. Error:
// SQLite's text when the query cannot be prepared or fails while running.
// REQUIRES: `conn` not held by the caller.
[[nodiscard]] Result<std::vector<DeviceInfo>> query_available_devices(db::Database& db);

// Writes the list as one JSON array of objects keyed by the field names.
void serialize_devices(json::Writer& w, std::span<const DeviceInfo> devices);

}  // namespace quorlane::reports
