#include "enterprise/upload_request.hpp"

#include <algorithm>

#include "common/json_writer.hpp"
#include "common/local_time.hpp"
#include "db/intervals/interval_json.hpp"
#include "db/intervals/interval_row.hpp"

namespace quorlane::enterprise {

std::string server_address(std::string_view server_url, std::string_view path) {
  while (server_url.ends_with('/')) server_url.remove_suffix(1);
  std::string address(server_url);
  address += path;
  return address;
}

std::int32_t utc_offset_minutes(std::int64_t epoch_ms) {
  return static_cast<std::int32_t>(local_fields(epoch_ms).utc_offset_seconds / 60);
}

std::string upload_body(std::string_view device_name, std::int32_t offset_minutes,
                        std::span<const db::ActivityInterval> rows) {
  std::string out;
  json::Writer writer(out);
  writer.begin_object()
      .member("device_name", device_name)
      .member("os_platform", db::kRecordingPlatform)
      .member("client_version", kClientVersion)
      .member("utc_offset_minutes", offset_minutes)
      .key("intervals");
  std::string intervals;
  db::write_intervals_json(rows, intervals);
  writer.raw(intervals).end_object();
  return out;
}

bool is_header_safe(std::string_view token) {
  return std::ranges::none_of(token, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

}  // namespace quorlane::enterprise
