#pragma once
// The day timeline as the page's five-second refresh asks for it: the entries from stored rows
// and the change key of the settled ones are kept while the store is unchanged (see
// store_memo.hpp), and only the live part is added anew.
// Thread: any command thread. Locks: `event_lock` for the open-interval snapshot, then `conn` for
// the rows of the same moment, then the memo's.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "db/intervals/activity_interval.hpp"
#include "reports/store_memo.hpp"
#include "reports/timeline.hpp"

namespace quorlane::reports {

struct StoredTimeline {
  std::vector<db::ActivityInterval> entries;
  std::string settled_key;
};
using TimelineMemo = StoreMemo<StoredTimeline>;

// What query_day_timeline_parts answers, with `settled_key` set for `question`, the text that
// names the window, limit and device (see timeline_change.hpp). Error: SQLite's text.
// REQUIRES: `conn` not held by the caller.
[[nodiscard]] Result<DayTimeline> remembered_day_timeline(db::Database& db, TimelineMemo& memo,
                                                          std::int64_t start_ms,
                                                          std::int64_t end_ms, std::uint32_t limit,
                                                          const std::optional<std::string>& device,
                                                          std::string_view question);

}  // namespace quorlane::reports
