/*
 * Takes one moment and asks the memo for the stored entries and their settled key; rows are read
 * only when the question or the store version has changed. The live part is added anew on each
 * call.
 */
#include "reports/timeline_memo.hpp"

#include <utility>

#include "reports/timeline_change.hpp"

namespace quorlane::reports {

Result<DayTimeline> remembered_day_timeline(db::Database& db, TimelineMemo& memo,
                                            std::int64_t start_ms, std::int64_t end_ms,
                                            std::uint32_t limit,
                                            const std::optional<std::string>& device,
                                            std::string_view question) {
  auto moment = read_moment(db, /*uncapped=*/false);
  auto stored =
      memo.get(*moment.conn, question, [&](db::Connection& conn) -> Result<StoredTimeline> {
        auto entries = read_timeline_rows(conn, start_ms, end_ms, limit, device);
        if (!entries) return fail(std::move(entries.error()));
        StoredTimeline read{std::move(*entries), {}};
        const DayTimeline settled{read.entries, read.entries.size(), {}};
        // With stored_entries equal to the size and an empty known key, this hashes the same
        // settled prefix that timeline_since hashes for the later day, so a client holding this
        // key gets the equal-key shortcut.
        read.settled_key = timeline_since(settled, question, {}).change_key;
        return read;
      });
  if (!stored) return fail(std::move(stored.error()));
  DayTimeline day{std::move(stored->entries), 0, std::move(stored->settled_key)};
  add_live_part(moment, day, start_ms, end_ms, device);
  return day;
}

}  // namespace quorlane::reports
