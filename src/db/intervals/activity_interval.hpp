#pragma once
// One span of activity: a stored row, the open interval held in memory, and an element of the
// lists sent to the page, written to backups and uploaded. Fields in their fixed order.
#include <cstddef>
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

// The memory `interval` holds, its texts' included: what bounds the intervals kept waiting by
// their size, since a text may be long.
[[nodiscard]] inline std::size_t held_bytes(const ActivityInterval& interval) {
  std::size_t bytes = sizeof interval;
  for (const std::string* text :
       {&interval.os_platform, &interval.device_name, &interval.process_name, &interval.app_name,
        &interval.window_title, &interval.category, &interval.window_state, &interval.end_reason}) {
    bytes += text->capacity();
  }
  if (interval.site_domain) bytes += interval.site_domain->capacity();
  return bytes;
}

}  // namespace quorlane::db
