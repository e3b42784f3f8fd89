#pragma once
// The longest "Core Work" streak and the context switches of one window, built from stored rows
// fed one at a time in (start_time, id) order, so that a caller which reads the window's rows
// anyway gets both figures without querying again. Keeps only the state of the last blocks.
// Thread: the caller's; a walk is not shared. The statement it reads is under the connection
// lock the caller holds; the walk takes no lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite/statement.hpp"

namespace quorlane::db {

// The counted, not-yet-stored part of the open interval, clipped by the caller to its window.
// Callers pass it only when the open interval's category is exactly "Core Work".
struct LiveCoreSpan {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

// The whole open interval, from its start to now, as the switch count reads it.
struct LivePiece {
  std::string app_name;
  std::optional<std::string> site_domain;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::string device_name;
};

struct ContextSwitches {
  std::int64_t count = 0;
  double rate_per_hour = 0.0;  // switches per active hour, one decimal
};

// `count` switches with their rate over `active_seconds`: 0 unless >= 900 and there is a switch.
[[nodiscard]] ContextSwitches switches_with_rate(std::int64_t count, std::int64_t active_seconds);

// Blocks further apart than this never count as a switch.
inline constexpr std::int64_t kSwitchGapMs = 120'000;

class WindowMetricWalk {
 public:
  // A walk over the window [start_ms, end_ms).
  WindowMetricWalk(std::int64_t start_ms, std::int64_t end_ms) : lo_(start_ms), hi_(end_ms) {}

  // Feeds the current row of a statement selecting `kAggregationColumns`. Only active rows (is_idle
  // stored as the integer 0) count. The streak needs its times, duration and category readable,
  // the switch count its times, duration, app_name and site_domain; a row missing what one of
  // them needs is left out of that one only.
  void add_row(const Statement& stmt);

  // The live span as a last "Core Work" piece of the streak. Call after the last row.
  void add_live_core(const LiveCoreSpan& live);

  // The live piece joins or follows the stored rows of the switch count; one without length, or
  // of another device than `device_name` (when given), is ignored. Call after the last row.
  void add_live_piece(const LivePiece& live, const std::optional<std::string>& device_name);

  // Seconds of the longest run of "Core Work" pieces fed so far.
  [[nodiscard]] std::int64_t streak() const { return best_streak_; }

  // The switches fed so far, the rate taken over `active_seconds` (0 unless >= 900 and there is
  // a switch).
  [[nodiscard]] ContextSwitches switches(std::int64_t active_seconds) const;

 private:
  // A run of rows of one activity, as the switch count sees it.
  struct Block {
    std::string app_name;
    std::int64_t start_ms = 0;
    std::int64_t end_ms = 0;
    std::int64_t total_seconds = 0;
    std::optional<std::string> site_key;
  };

  void add_streak_piece(std::int64_t start, std::int64_t end, std::int64_t seconds, bool core);
  void add_switch_row(std::int64_t start_time, std::int64_t end_time, std::int64_t duration,
                      std::string app_name, const std::optional<std::string>& site_domain);
  // Starts a new last block, closing the current one.
  void push_block(Block block);
  [[nodiscard]] bool joins_last(std::string_view app_name, const std::optional<std::string>& key,
                                std::int64_t start) const;
  // Whether `block` (of 5 s or more) switches from `previous`, the last such block before it.
  [[nodiscard]] static bool is_switch(const std::optional<Block>& previous, const Block& block);

  std::int64_t lo_;
  std::int64_t hi_;

  std::int64_t streak_sum_ = 0;
  std::int64_t best_streak_ = 0;
  std::int64_t streak_previous_end_ = 0;
  bool streak_previous_core_ = false;

  std::optional<Block> last_;          // the block rows may still join
  std::optional<Block> last_counted_;  // the last closed block of 5 s or more
  std::int64_t closed_switches_ = 0;   // switches into closed blocks
};

}  // namespace quorlane::db
