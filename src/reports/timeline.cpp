/*
 * Builds the two interval lists from stored rows plus the open interval's live part, both taken
 * from one read_moment. The day timeline reads a window's rows in ascending start order and clips
 * each to the window. It joins a row into the previous entry when the row continues the same
 * activity on the same device, then adds the live part at the end. Recent activities reads the
 * newest rows in descending order with no window, joins backwards in time, and puts the live part
 * in front.
 */
#include "reports/timeline.hpp"

#include <algorithm>
#include <string_view>

#include "common/saturating.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/database.hpp"
#include "db/intervals/interval_row.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/sqlite/row_reader.hpp"
#include "reports/live_interval.hpp"
#include "tracker/parser/process_names.hpp"

namespace quorlane::reports {
namespace {

using db::ActivityInterval;

constexpr std::int64_t kJoinGapMs = 5000;

// |a - b| <= 5 s, without overflow.
bool within_join_gap(std::int64_t a, std::int64_t b) {
  // The difference is taken in unsigned arithmetic, where wrap-around gives the exact magnitude
  // across the full int64 range. For example, a = 10000 and b = 4000 give 6000, which is over
  // 5000, so the pieces do not join.
  const auto diff = a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                          : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
  return diff <= static_cast<std::uint64_t>(kJoinGapMs);
}

// For a browser, both pieces must show the same site (ASCII case ignored) or both none.
bool same_site_for_browser(const ActivityInterval& entry, const std::optional<std::string>& site) {
  // Non-browser applications match on name alone; the site takes part only when the application is
  // a browser.
  return !tracker::parser::is_browser_app_name(entry.app_name) ||
         db::same_site_domain(entry.site_domain, site);
}

// The same activity: application, idle state and browser site.
bool same_activity(const ActivityInterval& entry, const ActivityInterval& piece) {
  return entry.app_name == piece.app_name && entry.is_idle == piece.is_idle &&
         same_site_for_browser(entry, piece.site_domain);
}

// The live part as a list entry: id 0, active, the open interval's texts.
ActivityInterval live_entry(const LiveInterval& live, std::int64_t start, std::int64_t end,
                            std::int64_t seconds) {
  ActivityInterval entry = live.interval;
  // Id 0 marks the live part, which has no stored row. The live part counts as active even when
  // the stored interval says idle.
  entry.id = 0;
  entry.start_time = start;
  entry.end_time = end;
  entry.duration_seconds = seconds;
  entry.is_idle = false;
  return entry;
}

// The unary plus stops SQLite from taking the order from an index on start_time, so rows are
// sorted after the window filter. The limit is parameter 5 and is bound after preparing.
constexpr std::string_view kTimelineOrder = "ORDER BY +start_time ASC LIMIT ?5";

// Joins `piece` into the last timeline entry when it continues it on the same device; false when
// it does not.
bool join_timeline(std::vector<ActivityInterval>& list, const ActivityInterval& piece) {
  if (list.empty()) return false;
  ActivityInterval& last = list.back();
  // The gap is checked in both directions, so a piece that starts up to 5 s before the entry's end
  // also joins.
  if (last.device_name != piece.device_name || !within_join_gap(piece.start_time, last.end_time) ||
      !same_activity(last, piece)) {
    return false;
  }
  // The duration is the sum of counted seconds, not end minus start, so a gap under 5 s adds
  // nothing. The end takes the later value, so an overlapping piece never moves it back.
  last.duration_seconds = saturating_add(last.duration_seconds, piece.duration_seconds);
  last.end_time = std::max(last.end_time, piece.end_time);
  return true;
}

void add_timeline_row(std::vector<ActivityInterval>& list, ActivityInterval row,
                      std::int64_t start_ms, std::int64_t end_ms) {
  // The end is corrected before clipping. A row with no counted part, or under 1 s after clipping
  // to [start_ms, end_ms), is dropped before it can join or be listed.
  const std::int64_t end = db::corrected_end(row.start_time, row.end_time, row.duration_seconds);
  const auto counted =
      db::counted_seconds(row.start_time, end, row.duration_seconds, start_ms, end_ms);
  if (!counted || counted->seconds < 1) return;
  row.start_time = counted->start_ms;
  row.end_time = counted->end_ms;
  row.duration_seconds = counted->seconds;
  if (!join_timeline(list, row)) list.push_back(std::move(row));
}

void add_timeline_live(const std::optional<LiveInterval>& live, std::int64_t now,
                       std::vector<ActivityInterval>& list, std::int64_t start_ms,
                       std::int64_t end_ms, const std::optional<std::string>& device) {
  // With a device filter, a live part from another device is left out; with no filter, it is added
  // whatever its device.
  if (!live || (device && live->interval.device_name != *device)) return;
  const auto counted =
      db::counted_live_seconds(live->live_start_ms, live->live_seconds, now, start_ms, end_ms);
  if (!counted) return;
  ActivityInterval piece = live_entry(*live, counted->start_ms, counted->end_ms, counted->seconds);
  if (!join_timeline(list, piece)) list.push_back(std::move(piece));
}

void add_recent_row(std::vector<ActivityInterval>& list, ActivityInterval row) {
  if (!list.empty()) {
    ActivityInterval& last = list.back();
    // Rows arrive newest first, so last is the oldest entry so far, and the older row joins when
    // it ends within 5 s of that entry's start. The device is not compared here.
    if (within_join_gap(last.start_time, row.end_time) && same_activity(last, row)) {
      last.duration_seconds = saturating_add(last.duration_seconds, row.duration_seconds);
      // The entry grows backwards: its start moves to the older row's start, and it then shows the
      // older row's title.
      last.start_time = std::min(last.start_time, row.start_time);
      last.window_title = std::move(row.window_title);
      return;
    }
  }
  list.push_back(std::move(row));
}

void add_recent_live(const std::optional<LiveInterval>& live, std::int64_t now,
                     std::vector<ActivityInterval>& list) {
  if (!live || live->live_seconds <= 0) return;
  const ActivityInterval piece =
      live_entry(*live, live->interval.start_time, now, live->live_seconds);
  if (!list.empty()) {
    ActivityInterval& first = list.front();
    // The live part joins only when it starts within 5 s of the newest entry's end. That entry
    // then ends at now and gains the live seconds.
    if (within_join_gap(live->live_start_ms, first.end_time) && same_activity(first, piece)) {
      first.duration_seconds = saturating_add(first.duration_seconds, live->live_seconds);
      first.end_time = now;
      return;
    }
  }
  list.insert(list.begin(), piece);
}

}  // namespace

Result<std::vector<ActivityInterval>> query_day_timeline(db::Database& db, std::int64_t start_ms,
                                                         std::int64_t end_ms, std::uint32_t limit,
                                                         const std::optional<std::string>& device) {
  auto day = query_day_timeline_parts(db, start_ms, end_ms, limit, device);
  if (!day) return fail(std::move(day.error()));
  return std::move(day->entries);
}

Result<DayTimeline> query_day_timeline_parts(db::Database& db, std::int64_t start_ms,
                                             std::int64_t end_ms, std::uint32_t limit,
                                             const std::optional<std::string>& device) {
  DayTimeline day;
  auto moment = read_moment(db, /*uncapped=*/false);
  // Rows are read through the moment's connection, so they and the live snapshot describe the same
  // instant.
  auto stored = read_timeline_rows(*moment.conn, start_ms, end_ms, limit, device);
  if (!stored) return fail(std::move(stored.error()));
  day.entries = std::move(*stored);
  add_live_part(moment, day, start_ms, end_ms, device);
  return day;
}

Result<std::vector<ActivityInterval>> read_timeline_rows(db::Connection& conn,
                                                         std::int64_t start_ms, std::int64_t end_ms,
                                                         std::uint32_t limit,
                                                         const std::optional<std::string>& device) {
  std::vector<ActivityInterval> list;
  db::WindowFilter filter;
  filter.lo = start_ms;
  filter.hi = end_ms;
  filter.device_name = device;
  auto stmt = db::prepare_window_query(conn, db::kIntervalColumns, filter, kTimelineOrder);
  if (!stmt) return fail(stmt.error());
  stmt->bind(5, static_cast<std::int64_t>(limit));
  // A row that map_interval_row rejects is skipped, while a failing step fails the whole read.
  auto walked = db::for_each_row(*stmt, [&](const db::Statement& s) {
    if (auto row = db::map_interval_row(s))
      add_timeline_row(list, std::move(*row), start_ms, end_ms);
  });
  if (!walked) return fail(std::move(walked.error()));
  return list;
}

void add_live_part(const ReadMoment& moment, DayTimeline& day, std::int64_t start_ms,
                   std::int64_t end_ms, const std::optional<std::string>& device) {
  // The count is taken before the live part is added, so stored_entries covers only entries from
  // rows. timeline_since uses this count to treat all but the last of those entries as settled.
  day.stored_entries = day.entries.size();
  add_timeline_live(moment.live, moment.now_ms, day.entries, start_ms, end_ms, device);
}

Result<std::vector<ActivityInterval>> query_recent_activities(db::Database& db,
                                                              std::uint32_t limit) {
  std::vector<ActivityInterval> list;
  auto moment = read_moment(db, /*uncapped=*/true);
  {
    db::Connection& conn = *moment.conn;
    std::string sql = "SELECT ";
    sql += db::kIntervalColumns;
    // There is no window or device filter here: this reads the newest rows of every device, newest
    // start first, at most limit of them.
    sql += "\nFROM activity_intervals\nORDER BY start_time DESC\nLIMIT ?1";
    auto stmt = conn.prepare(sql);
    if (!stmt) return fail(stmt.error());
    stmt->bind(1, static_cast<std::int64_t>(limit));
    auto walked = db::for_each_row(*stmt, [&](const db::Statement& s) {
      if (auto row = db::map_interval_row(s)) add_recent_row(list, std::move(*row));
    });
    if (!walked) return fail(std::move(walked.error()));
  }
  // The live part is added after the walk, so it joins the newest entry or goes in front of it.
  add_recent_live(moment.live, moment.now_ms, list);
  return list;
}

}  // namespace quorlane::reports
