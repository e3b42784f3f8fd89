/*
 * Takes a snapshot of the tracker's open interval and separates out the seconds the checkpoint has
 * not yet stored, so reports can add them as live active time. read_moment takes `event_lock`,
 * reads the clock and takes the snapshot. It then builds a ReadMoment, which locks `conn` before
 * `event_lock` is released. That constructor moves the live part past any seconds the checkpointed
 * row already counts, for example after an import has extended that row. add_live_share folds the
 * live part into a report's totals. live_piece hands the whole interval to the switch count.
 */
#include "reports/live_interval.hpp"

#include <algorithm>
#include <mutex>

#include "common/saturating.hpp"
#include "common/text.hpp"
#include "common/time_units.hpp"
#include "db/database.hpp"
#include "db/recording/interval_writer.hpp"
#include "reports/report_lists.hpp"
#include "tracker/parser/categories.hpp"

namespace quorlane::reports {
std::optional<LiveInterval> snapshot_live_interval(db::Database& db, std::int64_t now_ms,
                                                   bool uncapped) {
  if (db::is_paused(db)) return std::nullopt;
  // Copies the open interval, so `current_interval` is held only for this statement and never
  // together with `checkpoint`.
  std::optional<db::ActivityInterval> open = *db.current_interval->lock();
  if (!open) return std::nullopt;
  std::int64_t age = 0;
  // A clock behind the interval's start, or a subtraction that overflows, yields no snapshot
  // instead of a negative age.
  if (__builtin_sub_overflow(now_ms, open->start_time, &age) || age < 0) return std::nullopt;
  if (!uncapped && age > kMsPerDay) return std::nullopt;
  std::int64_t flushed = 0;
  std::optional<std::int64_t> row_id;
  {
    // The scope releases `checkpoint` before anything else is done, keeping the one-lock-at-a-time
    // rule.
    auto checkpoint = db.checkpoint->lock();
    if (checkpoint->stored) {
      flushed = checkpoint->flushed_seconds;
      row_id = checkpoint->row_id;
    }
  }
  LiveInterval live;
  live.row_id = row_id;
  // Example: a start of 10_000 ms with 5 flushed seconds and now at 18_500 gives an age of 8_500
  // ms. The live part then starts at 15_000 and lasts 8 - 5 = 3 whole seconds.
  live.live_start_ms = saturating_add(open->start_time, saturating_mul(flushed, 1000));
  live.live_seconds = std::max<std::int64_t>(0, saturating_sub(age / 1000, flushed));
  // A stored checkpoint that has flushed 0 seconds still counts as not stored, so add_live_share
  // adds a session for it.
  live.already_stored = flushed > 0;
  live.interval = std::move(*open);
  return live;
}

namespace {

// Moves the live part's start past the seconds its stored row counts: an import may have given
// the row a later end than the checkpoint wrote. A row that cannot be read is left as written.
void skip_stored_seconds(db::Connection& conn, LiveInterval& live) {
  if (!live.row_id) return;
  auto row = conn.prepare(
      "SELECT start_time, end_time, duration_seconds FROM activity_intervals WHERE id = ?1");
  if (!row) return;
  row->bind(1, *live.row_id);
  // No row (step false) or a failed step leaves the live part as the checkpoint described it.
  if (!row->step().value_or(false)) return;
  const std::int64_t counted_to =
      db::corrected_end(row->column_int64(0), row->column_int64(1), row->column_int64(2));
  if (counted_to <= live.live_start_ms) return;
  // Whole seconds, rounded up: a part of a second the row counts is not counted again.
  const std::int64_t skipped = saturating_sub(counted_to, live.live_start_ms - 999) / 1000;
  live.live_start_ms = saturating_add(live.live_start_ms, saturating_mul(skipped, 1000));
  live.live_seconds = std::max<std::int64_t>(0, saturating_sub(live.live_seconds, skipped));
}

}  // namespace

ReadMoment::ReadMoment(std::int64_t now, std::optional<LiveInterval> open,
                       Guarded<db::Connection>& cell)
    : now_ms(now), live(std::move(open)), conn(cell.lock()) {
  if (live) skip_stored_seconds(*conn, *live);
}

ReadMoment read_moment(db::Database& db, bool uncapped) {
  // Lock order: `event_lock` first, then `conn` inside ReadMoment's constructor.
  std::lock_guard events(*db.event_lock);
  const std::int64_t now = db.clock->now_ms();
  // The ReadMoment is built while `events` is still held, so `conn` is locked before `event_lock`
  // is released on return.
  return {now, snapshot_live_interval(db, now, uncapped), *db.conn};
}

void add_live_share(db::WindowTotals& totals, const LiveInterval& live, std::int64_t seconds,
                    LiveSiteRule rule) {
  const db::ActivityInterval& open = live.interval;
  totals.active_seconds = saturating_add(totals.active_seconds, seconds);
  add_seconds(totals.categories, open.category, seconds);
  db::AppTotals& app = totals.apps[open.app_name];
  app.total_seconds = saturating_add(app.total_seconds, seconds);
  // Once a row exists, the open interval's session is not added again.
  if (!live.already_stored) app.session_count += 1;
  add_seconds(app.categories, open.category, seconds);
  std::optional<std::string> site;
  // With kWebsiteKey the key comes from website_key and may be none. Otherwise a blank domain or
  // the navigation marker files no website seconds.
  if (rule == LiveSiteRule::kWebsiteKey) {
    site = db::website_key(open.app_name, open.site_domain);
  } else if (open.site_domain && !text::trim(*open.site_domain).empty() &&
             *open.site_domain != tracker::parser::website::kBrowserNavigation) {
    site = open.site_domain;
  }
  if (site) add_seconds(totals.websites, *site, seconds);
}

db::LivePiece live_piece(const LiveInterval& live, std::int64_t now_ms) {
  const db::ActivityInterval& open = live.interval;
  // Uses the interval's real start rather than `live_start_ms`, so the switch count sees the whole
  // interval.
  return db::LivePiece{open.app_name, open.site_domain, open.start_time, now_ms, open.device_name};
}

}  // namespace quorlane::reports
