/*
 * Names the members the backup reader recognises. Each enum is paired with a name table in the
 * same order, so the position of a name matches the value of its enumerator, and index_of maps a
 * key back to that position.
 */
#pragma once
// The members the backup reader knows in an interval, in the metadata and in the backup object,
// by name; members of other names are skipped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorlane::backup {

enum class IntervalField : std::uint8_t {
  id,
  start_time,
  end_time,
  duration_seconds,
  os_platform,
  device_name,
  process_name,
  app_name,
  window_title,
  site_domain,
  category,
  window_state,
  monitor_count,
  end_reason,
  is_idle,
};
// Must stay in IntervalField order: the name at index i belongs to enumerator i (id at 0, is_idle
// at 14).
inline constexpr std::array<std::string_view, 15> kIntervalFields = {
    "id",          "start_time",   "end_time",      "duration_seconds", "os_platform",
    "device_name", "process_name", "app_name",      "window_title",     "site_domain",
    "category",    "window_state", "monitor_count", "end_reason",       "is_idle"};

// Members an interval cannot do without.
inline constexpr std::array<IntervalField, 8> kRequiredIntervalFields = {
    IntervalField::start_time,   IntervalField::end_time, IntervalField::duration_seconds,
    IntervalField::process_name, IntervalField::app_name, IntervalField::window_title,
    IntervalField::category,     IntervalField::is_idle};

enum class MetadataField : std::uint8_t {
  version,
  app_version,
  exported_at,
  export_device,
  export_platform,
  total_intervals,
};
// In MetadataField order: six names for six enumerators.
inline constexpr std::array<std::string_view, 6> kMetadataFields = {
    "version", "app_version", "exported_at", "export_device", "export_platform", "total_intervals"};

// The two members of the backup object that carry data; any other key finds no index here.
inline constexpr std::array<std::string_view, 2> kPayloadMembers = {"metadata", "intervals"};

// A linear search over at most 15 names that returns the first matching position, or nullopt for
// an unknown key.
template <std::size_t N>
std::optional<std::size_t> index_of(const std::array<std::string_view, N>& names,
                                    std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == key) return i;
  }
  return std::nullopt;
}
}  // namespace quorlane::backup
