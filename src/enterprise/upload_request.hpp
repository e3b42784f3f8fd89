#pragma once
// The byte forms the organisation's server receives: the upload address and body, and the local
// time zone's offset as both the upload and the registration carry it.
// Thread: any; pure apart from reading the time zone.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "db/intervals/activity_interval.hpp"

namespace quorlane::enterprise {

// The version text every request carries.
inline constexpr std::string_view kClientVersion = QUORLANE_VERSION;

// `server_url` without its trailing "/" characters, followed by `path` (which starts with "/").
[[nodiscard]] std::string server_address(std::string_view server_url, std::string_view path);

// The local zone's offset from UTC at `epoch_ms`, in whole minutes east, truncated toward zero.
[[nodiscard]] std::int32_t utc_offset_minutes(std::int64_t epoch_ms);

// The compact upload body: device name, platform, version, offset, then the rows with their own
// device names, in the order given.
[[nodiscard]] std::string upload_body(std::string_view device_name, std::int32_t offset_minutes,
                                      std::span<const db::ActivityInterval> rows);

// Whether `token` may stand in an Authorization header: no control characters (a CR or LF would
// end the header and start another).
[[nodiscard]] bool is_header_safe(std::string_view token);

}  // namespace quorlane::enterprise
