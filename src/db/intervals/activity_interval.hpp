#pragma once
// One span of activity: a stored row, the open interval held in memory, and an element of the
// lists sent to the page, written to backups and uploaded. Fields in their fixed order.
#include <cstdint>
#include <optional>
#include <string>

namespace quorlane::db {

struct ActivityInterval {
  std::optional<std::int64_t> id;  // none in the open interval and before insertion
  std::int64_t start_time = 0;     // UTC epoch milliseconds
  std::int64_t end_time = 0;       // UTC epoch milliseconds
  std::int64_t duration_seconds = 0;
  std::string os_platform;
  std::string device_name;
  std::string process_name;
  std::string app_name;
  std::string window_title;
  std::optional<std::string> site_domain;
  std::string category;
  std::string window_state;
  std::uint32_t monitor_count = 1;
  std::string end_reason;
  bool is_idle = false;

  bool operator==(const ActivityInterval&) const = default;
};

}  // namespace quorlane::db
