/*
 * Writes interval records as one JSON array into the caller's string, using json::Writer, one
 * object per record, each holding every field.
 */
#include "db/intervals/interval_json.hpp"

#include "common/json_writer.hpp"

namespace quorlane::db {
namespace {

// Fields are written in the fixed order the array's consumers read them.
void write_interval(json::Writer& w, const ActivityInterval& interval) {
  w.begin_object()
      .member("id", interval.id)
      .member("start_time", interval.start_time)
      .member("end_time", interval.end_time)
      .member("duration_seconds", interval.duration_seconds)
      .member("os_platform", interval.os_platform)
      .member("device_name", interval.device_name)
      .member("process_name", interval.process_name)
      .member("app_name", interval.app_name)
      .member("window_title", interval.window_title)
      .member("site_domain", interval.site_domain)
      .member("category", interval.category)
      .member("window_state", interval.window_state)
      .member("monitor_count", interval.monitor_count)
      .member("end_reason", interval.end_reason)
      .member("is_idle", interval.is_idle)
      .end_object();
}

}  // namespace

// Appends to `out` without clearing it; an empty span yields an empty array.
void write_intervals_json(std::span<const ActivityInterval> intervals, std::string& out) {
  json::Writer w(out);
  w.begin_array();
  for (const auto& interval : intervals) write_interval(w, interval);
  w.end_array();
}

}  // namespace quorlane::db
