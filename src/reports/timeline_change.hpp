#pragma once
// What the page needs of a day timeline it already holds: the entries after those it may keep.
// Every stored entry but the last is settled (the live part and later rows change only the last
// one or add more), so an answer names its settled entries by a change key, and the next answer
// for the same window sends only the entries after the ones the key still describes. The key
// hashes their content, so an edit, import or deletion anywhere before them sends everything.
// Thread: any; pure.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "db/intervals/activity_interval.hpp"
#include "reports/timeline.hpp"

namespace quorlane::reports {

struct TimelineChange {
  // Names the settled entries of this timeline: "<count>:<16 hex digits>".
  std::string change_key;
  // How many leading entries of the earlier answer stay as they are.
  std::size_t kept = 0;
  // The entries that follow them.
  std::span<const db::ActivityInterval> intervals;
};

// The change from the answer whose key is `known_key` to `day`. `window` names the question (day,
// device, limit), so that a key given for another window never matches. A key that is empty,
// malformed or no longer true keeps nothing. A key equal to `day.settled_key` keeps every settled
// entry without hashing them again. The result points into `day`.
[[nodiscard]] TimelineChange timeline_since(const DayTimeline& day, std::string_view window,
                                            std::string_view known_key);

}  // namespace quorlane::reports
