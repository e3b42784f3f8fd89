/*
 * Computes a day's summary figures from stored interval rows and category totals: the longest
 * unbroken Core Work streak, a day-type label, a productive share, a count and hourly rate of
 * switches between activities, and the top entry of a totals map. The streak and the switch count
 * each query the rows of [start_ms, end_ms) in start order through prepare_window_query, clip each
 * row to the window, and then fold in the live piece still being recorded, when one is given. The
 * switch count first joins rows of one activity into blocks, then counts changes between
 * neighbouring blocks. The label and the share only sum named categories.
 */
#include "db/day_metrics.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "common/saturating.hpp"
#include "common/text.hpp"
#include "db/row_reader.hpp"
#include "tracker/parser/process_names.hpp"

namespace quorlane::db {
namespace {

// Only rows whose category is exactly this text extend a streak, although core_of counts more
// names than this one.
constexpr std::string_view kCoreWork = "Core Work";
// Largest gap between two core pieces that still continues a streak (90 s); an overlap gives a
// negative gap and continues too.
constexpr std::int64_t kStreakGapMs = 90'000;
// A row of the same activity starting at most 5 s after the current block's end joins that block.
constexpr std::int64_t kJoinGapMs = 5'000;
// A change of activity counts as a switch only when the new block starts at most 2 minutes after
// the previous counted block ends.
constexpr std::int64_t kSwitchGapMs = 120'000;
// Blocks shorter than this are ignored by the switch count and never become the previous block.
constexpr std::int64_t kShortestBlockSeconds = 5;

// Adds the seconds of each listed category present in the map, saturating; a name missing from the
// map adds nothing, so an empty map gives 0.
std::int64_t sum_of(const SecondsByName& categories,
                    std::initializer_list<std::string_view> names) {
  std::int64_t sum = 0;
  for (const std::string_view name : names) {
    if (auto it = categories.find(std::string(name)); it != categories.end()) {
      sum = saturating_add(sum, it->second);
    }
  }
  return sum;
}

std::int64_t core_of(const SecondsByName& c) {
  return sum_of(c, {"Core Work", "Development", "Productivity", "Design"});
}
std::int64_t ai_of(const SecondsByName& c) { return sum_of(c, {"AI & LLMs", "AI / Research"}); }
std::int64_t research_of(const SecondsByName& c) {
  return sum_of(c, {"Research & Reading", "Knowledge & AI"});
}
std::int64_t communication_of(const SecondsByName& c) { return sum_of(c, {"Communication"}); }
std::int64_t leisure_of(const SecondsByName& c) {
  return sum_of(c, {"Leisure & Social", "Entertainment"});
}
std::int64_t gaming_of(const SecondsByName& c) { return sum_of(c, {"Gaming"}); }

// Runs of "Core Work" pieces, fed in order.
class StreakWalk {
 public:
  // Pieces must come in start order. A non-core piece ends the running streak; a core piece
  // continues it when the previous piece was core and this one starts at most kStreakGapMs after
  // that piece's end, else it starts a new one. Example: core 0–60 000 ms (60 s), then core 120
  // 000–180 000 ms (gap 60 000) sums 120 s; a next core piece starting at 300 000 (gap 120 000)
  // restarts the sum at its own seconds, with best staying 120.
  void add(std::int64_t start, std::int64_t end, std::int64_t seconds, bool core) {
    if (!core) {
      sum_ = 0;
      previous_core_ = false;
    } else {
      const bool continues = previous_core_ && saturating_sub(start, previous_end_) <= kStreakGapMs;
      if (!continues) sum_ = 0;
      sum_ = saturating_add(sum_, seconds);
      previous_core_ = true;
      best_ = std::max(best_, sum_);
    }
    // Every piece, core or not, sets the end that the next gap is measured from.
    previous_end_ = end;
  }
  [[nodiscard]] std::int64_t best() const { return best_; }

 private:
  std::int64_t sum_ = 0;
  std::int64_t best_ = 0;
  std::int64_t previous_end_ = 0;
  bool previous_core_ = false;
};

// The columns the switch count reads of a row.
struct SwitchRow {
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t duration_seconds = 0;
  std::string app_name;
  std::optional<std::string> site_domain;
};

constexpr std::string_view kSwitchColumns =
    "start_time, end_time, duration_seconds, app_name, site_domain";

// Reads the five kSwitchColumns in their order; a column that fails to read drops the whole row,
// which the caller then skips.
std::optional<SwitchRow> read_switch_row(const Statement& stmt) {
  auto start = read_int64(stmt, 0);
  auto end = read_int64(stmt, 1);
  auto duration = read_int64(stmt, 2);
  auto app_name = read_text(stmt, 3);
  auto site_domain = read_optional_text(stmt, 4);
  if (!start || !end || !duration || !app_name || !site_domain) return std::nullopt;
  return SwitchRow{*start, *end, *duration, std::move(*app_name), std::move(*site_domain)};
}

// The columns the streak reads of a row.
struct StreakRow {
  std::int64_t start_time = 0;
  std::int64_t end_time = 0;
  std::int64_t duration_seconds = 0;
  std::string category;
};

constexpr std::string_view kStreakColumns = "start_time, end_time, duration_seconds, category";

std::optional<StreakRow> read_streak_row(const Statement& stmt) {
  auto start = read_int64(stmt, 0);
  auto end = read_int64(stmt, 1);
  auto duration = read_int64(stmt, 2);
  auto category = read_text(stmt, 3);
  if (!start || !end || !duration || !category) return std::nullopt;
  return StreakRow{*start, *end, *duration, std::move(*category)};
}

// A run of rows of one activity, as the switch count sees it.
struct Block {
  std::string app_name;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::int64_t total_seconds = 0;
  std::optional<std::string> site_key;
};

// The site counts only for browser apps: a browser row on another domain is another activity,
// while a non-browser row's domain is ignored. The domain is trimmed and lowered, so ' Docs.Site '
// and 'docs.site' match; a blank domain gives no key.
std::optional<std::string> site_key_of(std::string_view app_name,
                                       const std::optional<std::string>& site_domain) {
  if (!site_domain || !tracker::parser::is_browser_app_name(app_name)) return std::nullopt;
  std::string key = text::to_ascii_lower(text::trim(*site_domain));
  if (key.empty()) return std::nullopt;
  return key;
}

// App names compare ignoring ASCII case; site keys compare exactly, since site_key_of has already
// lowered them.
bool same_activity(std::string_view app_name, const std::optional<std::string>& site_key,
                   const Block& block) {
  return text::equals_ascii_ignore_case(app_name, block.app_name) && site_key == block.site_key;
}

// Seconds of a piece clipped to [s, e): `inside_seconds` when it lies wholly inside the window,
// else the clipped span; never negative.
std::int64_t clipped_seconds(bool inside, std::int64_t inside_seconds, std::int64_t s,
                             std::int64_t e) {
  // Example: a piece wholly inside the window with a stored duration of 42 gives 42; a piece
  // clipped to s = 1 000, e = 4 500 gives 3 (whole seconds, truncated).
  if (e <= s) return 0;
  return std::max<std::int64_t>(inside ? inside_seconds : saturating_sub(e, s) / 1000, 0);
}

// Folds rows, already in start order, into blocks. A row joins the last block when it is the same
// activity and starts within kJoinGapMs of the block's end, adding its seconds and widening the
// end; otherwise it opens a new block at its clipped span. Example: app A 0–10 000 then A 12
// 000–20 000 make one block of 18 s, while A then B open two blocks.
void read_switch_rows(Statement& stmt, std::int64_t lo, std::int64_t hi,
                      std::vector<Block>& blocks) {
  for (auto more = stmt.step(); more && *more; more = stmt.step()) {
    const auto row = read_switch_row(stmt);
    if (!row) continue;
    const std::int64_t end = corrected_end(row->start_time, row->end_time, row->duration_seconds);
    const std::int64_t s = std::max(row->start_time, lo);
    const std::int64_t e = std::min(end, hi);
    // Only a row wholly inside the window keeps its stored duration; a clipped row is measured
    // from its clipped span.
    const bool inside = row->start_time >= lo && end <= hi;
    const std::int64_t seconds = clipped_seconds(inside, row->duration_seconds, s, e);
    auto key = site_key_of(row->app_name, row->site_domain);
    if (!blocks.empty() && same_activity(row->app_name, key, blocks.back()) &&
        saturating_sub(s, blocks.back().end_ms) <= kJoinGapMs) {
      Block& block = blocks.back();
      block.total_seconds = saturating_add(block.total_seconds, seconds);
      block.end_ms = std::max(block.end_ms, e);
    } else {
      blocks.push_back(Block{row->app_name, s, e, seconds, std::move(key)});
    }
  }
}

// The live piece's stored part is also read as a row, so joining widens the block to the live
// end instead of adding its seconds a second time.
void add_live_piece(const LivePiece& live, std::int64_t lo, std::int64_t hi,
                    std::vector<Block>& blocks) {
  const std::int64_t s = std::max(live.start_ms, lo);
  const std::int64_t e = std::min(live.end_ms, hi);
  // A live piece that lies outside the window, or is empty once clipped, adds nothing.
  if (saturating_sub(e, s) <= 0) return;
  const bool inside = live.start_ms >= lo && live.end_ms <= hi;
  const std::int64_t seconds =
      clipped_seconds(inside, saturating_sub(live.end_ms, live.start_ms) / 1000, s, e);
  auto key = site_key_of(live.app_name, live.site_domain);
  if (!blocks.empty() && same_activity(live.app_name, key, blocks.back()) &&
      saturating_sub(s, blocks.back().end_ms) <= kJoinGapMs) {
    Block& block = blocks.back();
    block.end_ms = std::max(block.end_ms, e);
    // The widened block counts at least its new span. Example: a block 0–60 000 ms with 60 s,
    // joined by live up to 180 000, becomes 180 s rather than 60 plus the live seconds.
    block.total_seconds =
        std::max(block.total_seconds, saturating_sub(block.end_ms, block.start_ms) / 1000);
  } else {
    blocks.push_back(Block{live.app_name, s, e, seconds, std::move(key)});
  }
}

// Counts changes between neighbouring blocks of at least kShortestBlockSeconds; short blocks are
// skipped entirely, so A, then a 3 s flicker to B, then A counts nothing. Two blocks of one
// activity split by a gap over kJoinGapMs are not a switch, and neither is a change after more
// than kSwitchGapMs. Example: A ending at 600 000 and B starting at 660 000 (gap 60 000) counts 1.
std::int64_t count_switches(const std::vector<Block>& blocks) {
  std::int64_t count = 0;
  const Block* previous = nullptr;
  for (const Block& block : blocks) {
    if (block.total_seconds < kShortestBlockSeconds) continue;
    if (previous != nullptr && saturating_sub(block.start_ms, previous->end_ms) <= kSwitchGapMs &&
        !same_activity(block.app_name, block.site_key, *previous)) {
      ++count;
    }
    previous = &block;
  }
  return count;
}

}  // namespace

// Returns 0 when the query cannot be prepared. A row for which dashboard_counted_seconds yields no
// piece is neither added nor breaks the running streak. The live span is always treated as core
// and is added after the stored rows, measured by its clipped span in whole seconds; a span under
// 1 s is dropped.
std::int64_t longest_core_work_streak(Connection& conn, std::int64_t start_ms, std::int64_t end_ms,
                                      const std::optional<LiveCoreSpan>& live,
                                      const MetricScope& scope) {
  const WindowFilter filter{start_ms, end_ms, true, scope.device_name, scope.longest_row_span};
  auto stmt = prepare_window_query(conn, kStreakColumns, filter, "ORDER BY +start_time ASC");
  if (!stmt) return 0;
  StreakWalk walk;
  for (auto more = stmt->step(); more && *more; more = stmt->step()) {
    const auto row = read_streak_row(*stmt);
    if (!row) continue;
    const std::int64_t end = corrected_end(row->start_time, row->end_time, row->duration_seconds);
    if (auto piece = dashboard_counted_seconds(row->start_time, end, row->duration_seconds,
                                               start_ms, end_ms)) {
      walk.add(piece->start_ms, piece->end_ms, piece->seconds, row->category == kCoreWork);
    }
  }
  if (live) {
    const std::int64_t s = std::max(live->start_ms, start_ms);
    const std::int64_t e = std::min(live->end_ms, end_ms);
    const std::int64_t seconds = clipped_seconds(false, 0, s, e);
    if (seconds > 0) walk.add(s, e, seconds, true);
  }
  return walk.best();
}

// Checks run in this order and the first match wins, so 5 h of core work gives Hard Work even if
// leisure also passes 4 h. Thresholds are in seconds: under 2 h active gives Offline Day, and core
// of 4 h or more gives Hard Work. Zen Master needs 1 h to just under 2.5 h of core, and at least
// one of AI, research, communication and leisure present, each present one between 30 min and just
// under 2 h; gaming is not weighed there. Example: 3 h active, 2 h core, 40 min AI, nothing else
// gives Zen Master.
std::string_view classify_day_type(std::int64_t active_seconds, const SecondsByName& categories) {
  const std::int64_t core = core_of(categories);
  const std::int64_t ai = ai_of(categories);
  const std::int64_t research = research_of(categories);
  const std::int64_t communication = communication_of(categories);
  const std::int64_t leisure = leisure_of(categories);
  const std::int64_t gaming = gaming_of(categories);
  if (active_seconds <= 0) return "Other";
  if (active_seconds < 7200) return "Offline Day";
  if (core > 14399) return "Hard Work";
  if (saturating_add(research, ai) > 16199) return "Light Day";
  if (saturating_add(leisure, communication) > 14400) return "Online Day";
  if (core <= 5399 && saturating_add(gaming, leisure) > 10800) return "Lazy Work";
  const std::int64_t others[] = {ai, research, communication, leisure};
  const bool any_other =
      std::any_of(std::begin(others), std::end(others), [](std::int64_t v) { return v > 0; });
  const bool others_moderate =
      std::all_of(std::begin(others), std::end(others),
                  [](std::int64_t v) { return v <= 0 || (v >= 1800 && v <= 7199); });
  if (core >= 3600 && core <= 8999 && any_other && others_moderate) return "Zen Master";
  return "Other";
}

// The share of active time spent in core, AI, research and communication categories, rounded to a
// whole percent and capped at 100, since category totals can exceed active_seconds. Example: 5 400
// productive of 7 200 active gives 75. Less than 1 active second gives 0.
double compute_productive_percentage(std::int64_t active_seconds, const SecondsByName& categories) {
  if (active_seconds < 1) return 0.0;
  const std::int64_t productive =
      saturating_add(saturating_add(core_of(categories), ai_of(categories)),
                     saturating_add(research_of(categories), communication_of(categories)));
  const double percentage =
      std::round(static_cast<double>(productive) / static_cast<double>(active_seconds) * 100.0);
  return std::min(percentage, 100.0);
}

// Rows are read in start order, then id order, so that equal starts join in a fixed order. A query
// that cannot be prepared leaves the blocks to the live piece alone.
ContextSwitches count_context_switches(Connection& conn, std::int64_t start_ms, std::int64_t end_ms,
                                       std::int64_t active_seconds,
                                       const std::optional<LivePiece>& live,
                                       const MetricScope& scope) {
  std::vector<Block> blocks;
  const WindowFilter filter{start_ms, end_ms, true, scope.device_name, scope.longest_row_span};
  if (auto stmt =
          prepare_window_query(conn, kSwitchColumns, filter, "ORDER BY +start_time ASC, id ASC")) {
    read_switch_rows(*stmt, start_ms, end_ms, blocks);
  }
  // A live piece counts only when it has length and, for a device-scoped metric, belongs to that
  // device.
  const bool live_counts = live && live->end_ms > live->start_ms &&
                           (!scope.device_name || live->device_name == *scope.device_name);
  if (live_counts) add_live_piece(*live, start_ms, end_ms, blocks);

  ContextSwitches result;
  result.count = count_switches(blocks);
  // The rate needs at least 15 minutes of activity and one switch, else it keeps its default; it
  // is rounded to one decimal. Example: 6 switches over 7 200 s gives 3.0 per hour.
  if (active_seconds >= 900 && result.count >= 1) {
    const double per_hour =
        static_cast<double>(result.count) / (static_cast<double>(active_seconds) / 3600.0);
    result.rate_per_hour = std::round(per_hour * 10.0) / 10.0;
  }
  return result;
}

// Picks the largest total, with ties going to the alphabetically smaller name so that the answer
// does not depend on map order; an empty map gives the fixed fallback name.
std::string top_entry_by_seconds(const SecondsByName& totals) {
  const std::pair<const std::string, std::int64_t>* best = nullptr;
  for (const auto& entry : totals) {
    if (best == nullptr || entry.second > best->second ||
        (entry.second == best->second && entry.first < best->first)) {
      best = &entry;
    }
  }
  return best != nullptr ? best->first : std::string("Research & Reading");
}

}  // namespace quorlane::db
