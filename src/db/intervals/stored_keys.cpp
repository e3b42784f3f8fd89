#include "db/intervals/stored_keys.hpp"

#include <optional>

namespace quorlane::db {
namespace {

// The start's bytes, the process, then the device behind a mark that tells a NULL device apart.
std::string key_of(std::int64_t start, std::string_view process,
                   std::optional<std::string_view> device) {
  std::string key(reinterpret_cast<const char*>(&start), sizeof start);
  key.append(process);
  key.push_back('\0');
  if (device) {
    key.push_back('d');
    key.append(*device);
  }
  return key;
}

}  // namespace

Result<StoredKeys> StoredKeys::read(Connection& conn, std::int64_t first_start,
                                    std::int64_t last_start, std::size_t most) {
  auto rows = conn.prepare(
      "SELECT start_time, process_name, device_name FROM activity_intervals "
      "WHERE start_time BETWEEN ?1 AND ?2");
  if (!rows) return fail(rows.error());
  rows->bind(1, first_start).bind(2, last_start);
  StoredKeys keys;
  for (std::size_t seen = 0;; ++seen) {
    auto row = rows->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    if (seen >= most) return StoredKeys();
    std::optional<std::string_view> device;
    if (!rows->is_null(2)) device = rows->column_text_view(2);
    keys.keys_.insert(key_of(rows->column_int64(0), rows->column_text_view(1), device));
  }
  keys.read_ = true;
  return keys;
}

bool StoredKeys::may_hold(const ActivityInterval& interval, std::string_view this_device) const {
  if (!read_) return true;
  if (keys_.contains(key_of(interval.start_time, interval.process_name, interval.device_name))) {
    return true;
  }
  return interval.device_name == this_device &&
         keys_.contains(key_of(interval.start_time, interval.process_name, std::nullopt));
}

void StoredKeys::add(const ActivityInterval& interval) {
  if (read_) keys_.insert(key_of(interval.start_time, interval.process_name, interval.device_name));
}

}  // namespace quorlane::db
