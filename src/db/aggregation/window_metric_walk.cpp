/*
 * Folds a window's active rows, taken in start order, into two separate results: the longest run
 * of core-work pieces and the number of context switches. Each row gives a clipped streak piece,
 * which extends or resets the running core sum, and a switch block, which joins the open block
 * when app, site key and a short gap match, or closes it and opens a new one. Closed blocks under
 * 5 s are dropped, and each kept one is compared with the kept one before it to count a switch.
 * Live pieces come after the stored rows; streak() and switches() read the totals without changing
 * them.
 */
#include "db/aggregation/window_metric_walk.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/saturating.hpp"
#include "common/text.hpp"
#include "common/time_units.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/sqlite/row_reader.hpp"
#include "tracker/parser/categories.hpp"
#include "tracker/parser/process_names.hpp"

namespace quorlane::db {
namespace {

constexpr std::int64_t kStreakGapMs = 90'000;
constexpr std::int64_t kJoinGapMs = 5'000;
constexpr std::int64_t kShortestBlockSeconds = 5;

// Trimmed and lower-cased so domains differing only in case or surrounding spaces give one key;
// only browser rows have a key, and a blank domain has none.
std::optional<std::string> site_key_of(std::string_view app_name,
                                       const std::optional<std::string>& site_domain) {
  if (!site_domain || !tracker::parser::is_browser_app_name(app_name)) return std::nullopt;
  std::string key = text::to_ascii_lower(text::trim(*site_domain));
  if (key.empty()) return std::nullopt;
  return key;
}

// Seconds of a piece clipped to [s, e): `inside_seconds` when it lies wholly inside the window,
// else the clipped span; never negative.
std::int64_t clipped_seconds(bool inside, std::int64_t inside_seconds, std::int64_t s,
                             std::int64_t e) {
  if (e <= s) return 0;
  return std::max<std::int64_t>(inside ? inside_seconds : saturating_sub(e, s) / 1000, 0);
}

// Only an integer 0 counts as active; a NULL, real or text is_idle leaves the row out of both
// streak and switches.
bool is_active(const Statement& stmt, int column) {
  return stmt.column_type(column) == SQLITE_INTEGER && stmt.column_int64(column) == 0;
}

}  // namespace

void WindowMetricWalk::add_row(const Statement& stmt) {
  // Columns follow kAggregationColumns: 0 start, 1 end, 2 duration, 3 app, 4 site, 5 category, 6
  // is_idle.
  if (!is_active(stmt, 6)) return;
  const auto start = read_int64(stmt, 0);
  const auto end = read_int64(stmt, 1);
  const auto duration = read_int64(stmt, 2);
  if (!start || !end || !duration) return;
  // The two halves are fed separately: a row whose category cannot be read still counts toward
  // switches, and one whose app or site cannot be read still counts toward the streak.
  if (const auto category = read_text(stmt, 5)) {
    const std::int64_t corrected = corrected_end(*start, *end, *duration);
    // The dashboard form keeps a row counting 0 seconds as a piece, so a zero-length non-core row
    // still breaks a run.
    if (auto piece = dashboard_counted_seconds(*start, corrected, *duration, lo_, hi_)) {
      add_streak_piece(piece->start_ms, piece->end_ms, piece->seconds,
                       *category == tracker::parser::category::kCoreWork);
    }
  }
  auto app_name = read_text(stmt, 3);
  const auto site_domain = read_optional_text(stmt, 4);
  if (app_name && site_domain) {
    add_switch_row(*start, *end, *duration, std::move(*app_name), *site_domain);
  }
}

void WindowMetricWalk::add_live_core(const LiveCoreSpan& live) {
  const std::int64_t s = std::max(live.start_ms, lo_);
  const std::int64_t e = std::min(live.end_ms, hi_);
  // The live core span always counts its clipped span, never a stored duration.
  const std::int64_t seconds = clipped_seconds(false, 0, s, e);
  if (seconds > 0) add_streak_piece(s, e, seconds, true);
}

// The live piece's stored part is also read as a row, so joining widens the block to the live
// end instead of adding its seconds a second time.
void WindowMetricWalk::add_live_piece(const LivePiece& live,
                                      const std::optional<std::string>& device_name) {
  if (live.end_ms <= live.start_ms || (device_name && live.device_name != *device_name)) return;
  const std::int64_t s = std::max(live.start_ms, lo_);
  const std::int64_t e = std::min(live.end_ms, hi_);
  if (saturating_sub(e, s) <= 0) return;
  const bool inside = live.start_ms >= lo_ && live.end_ms <= hi_;
  const std::int64_t seconds =
      clipped_seconds(inside, saturating_sub(live.end_ms, live.start_ms) / 1000, s, e);
  auto key = site_key_of(live.app_name, live.site_domain);
  // A block spanning 0..30 s with 30 counted seconds, joined by a live piece ending at 70 s, ends
  // at 70 s and counts max(30, 70) = 70.
  if (joins_last(live.app_name, key, s)) {
    last_->end_ms = std::max(last_->end_ms, e);
    last_->total_seconds =
        std::max(last_->total_seconds, saturating_sub(last_->end_ms, last_->start_ms) / 1000);
  } else {
    push_block(Block{live.app_name, s, e, seconds, std::move(key)});
  }
}

ContextSwitches WindowMetricWalk::switches(std::int64_t active_seconds) const {
  std::int64_t count = closed_switches_;
  // The open block is counted under the same 5 s and gap rules without being closed, so this call
  // leaves the walk unchanged.
  if (last_ && last_->total_seconds >= kShortestBlockSeconds && is_switch(last_counted_, *last_)) {
    ++count;
  }
  return switches_with_rate(count, active_seconds);
}

ContextSwitches switches_with_rate(std::int64_t count, std::int64_t active_seconds) {
  ContextSwitches result;
  result.count = count;
  // 7 switches over 3000 active seconds give 7 / 0.8333 h = 8.4 per hour; under 15 minutes of
  // activity the rate stays 0.
  if (active_seconds >= 900 && result.count >= 1) {
    const double per_hour =
        static_cast<double>(result.count) /
        (static_cast<double>(active_seconds) / static_cast<double>(kSecondsPerHour));
    result.rate_per_hour = std::round(per_hour * 10.0) / 10.0;
  }
  return result;
}

// Pieces at most 90 s apart continue a run and the gap adds nothing; any other category ends it.
void WindowMetricWalk::add_streak_piece(std::int64_t start, std::int64_t end, std::int64_t seconds,
                                        bool core) {
  if (!core) {
    streak_sum_ = 0;
    streak_previous_core_ = false;
  } else {
    // Overlapping pieces give a negative gap and continue the run; a core piece starting 90 s
    // after the previous end continues it, one at 91 s starts a new sum.
    const bool continues =
        streak_previous_core_ && saturating_sub(start, streak_previous_end_) <= kStreakGapMs;
    if (!continues) streak_sum_ = 0;
    streak_sum_ = saturating_add(streak_sum_, seconds);
    streak_previous_core_ = true;
    best_streak_ = std::max(best_streak_, streak_sum_);
  }
  streak_previous_end_ = end;
}

void WindowMetricWalk::add_switch_row(std::int64_t start_time, std::int64_t end_time,
                                      std::int64_t duration, std::string app_name,
                                      const std::optional<std::string>& site_domain) {
  const std::int64_t end = corrected_end(start_time, end_time, duration);
  const std::int64_t s = std::max(start_time, lo_);
  const std::int64_t e = std::min(end, hi_);
  // Inside the window the stored duration counts even when it exceeds the span, as in
  // counted_seconds; a clipped row counts its clipped span.
  const bool inside = start_time >= lo_ && end <= hi_;
  const std::int64_t seconds = clipped_seconds(inside, duration, s, e);
  auto key = site_key_of(app_name, site_domain);
  if (joins_last(app_name, key, s)) {
    // Unlike a live join, a stored row's seconds add to the block's total.
    last_->total_seconds = saturating_add(last_->total_seconds, seconds);
    last_->end_ms = std::max(last_->end_ms, e);
  } else {
    push_block(Block{std::move(app_name), s, e, seconds, std::move(key)});
  }
}

// For blocks A of 60 s, B of 3 s and A of 60 s, B is dropped, so the second A is compared with the
// first, has the same app and site, and counts no switch.
void WindowMetricWalk::push_block(Block block) {
  // Only the last block can still grow; one closed under 5 s is passed over for good.
  if (last_ && last_->total_seconds >= kShortestBlockSeconds) {
    if (is_switch(last_counted_, *last_)) ++closed_switches_;
    last_counted_ = std::move(last_);
  }
  last_ = std::move(block);
}

bool WindowMetricWalk::joins_last(std::string_view app_name, const std::optional<std::string>& key,
                                  std::int64_t start) const {
  // App names match ignoring ASCII case and site keys exactly, as both are already lower-cased; a
  // start up to 5 s after the block's end, or overlapping it, joins.
  return last_ && text::equals_ascii_ignore_case(app_name, last_->app_name) &&
         key == last_->site_key && saturating_sub(start, last_->end_ms) <= kJoinGapMs;
}

bool WindowMetricWalk::is_switch(const std::optional<Block>& previous, const Block& block) {
  // A switch needs a previous kept block no farther back than the switch gap and a different app
  // or site key, so the first kept block never counts.
  return previous && saturating_sub(block.start_ms, previous->end_ms) <= kSwitchGapMs &&
         !(text::equals_ascii_ignore_case(block.app_name, previous->app_name) &&
           block.site_key == previous->site_key);
}

}  // namespace quorlane::db
