#include "db/daily/midnight_rows_fix.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "common/local_time.hpp"
#include "common/saturating.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/settings/settings.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

// Tells whether a row crosses a local midnight, remembering the last day looked up: rows follow
// each other in time, so that most rows cost two comparisons.
class MidnightTest {
 public:
  [[nodiscard]] bool crosses(std::int64_t start_ms, std::int64_t end_ms) {
    const std::int64_t last = saturating_sub(end_ms, 1);
    if (last <= start_ms || !within_local_calendar(start_ms)) return false;
    if (start_ms < day_lo_ || start_ms >= next_day_) {
      const auto date = local_date_of(start_ms);
      const DayWindow window = local_day_window(date);
      if (!window.lo || !window.hi || *window.lo > start_ms) {
        // A day whose bounds the clocks skip: compared directly.
        day_lo_ = 1;
        next_day_ = 0;
        return local_date_of(std::min(last, kLastCalendarMs)) != date;
      }
      day_lo_ = *window.lo;
      next_day_ = *window.hi + 1;
    }
    return last >= next_day_;
  }

 private:
  std::int64_t day_lo_ = 1;
  std::int64_t next_day_ = 0;
};

// Clears the cached days of the crossing rows among the next `rows` rows after id `after`, up to
// id `last`; answers the last id read, or none at the end.
Result<std::optional<std::int64_t>> clear_slice(Connection& conn, std::int64_t after,
                                                std::int64_t last, std::int64_t rows,
                                                MidnightTest& test) {
  auto slice = conn.prepare(
      "SELECT id, start_time, end_time FROM activity_intervals WHERE id > ?1 AND id <= ?2 AND "
      "typeof(start_time) = 'integer' AND typeof(end_time) = 'integer' ORDER BY id LIMIT ?3");
  if (!slice) return fail(slice.error());
  slice->bind(1, after).bind(2, last).bind(3, rows);
  std::optional<std::int64_t> last_id;
  std::set<std::string> dates;
  for (;;) {
    auto row = slice->step();
    if (!row) return fail(row.error());
    if (!*row) break;
    last_id = slice->column_int64(0);
    const std::int64_t start = slice->column_int64(1);
    const std::int64_t end = slice->column_int64(2);
    if (!test.crosses(start, end)) continue;
    if (auto noted = note_covered_dates(conn, start, end, dates); !noted) {
      return fail(noted.error());
    }
  }
  slice->reset();
  for (const std::string& date : dates) {
    if (auto cleared = clear_daily_cache_day(conn, date); !cleared) return fail(cleared.error());
  }
  return last_id;
}

}  // namespace

Result<void> clear_days_of_midnight_rows(Guarded<Connection>& conn, std::int64_t rows_per_step,
                                         const std::function<void()>& pause) {
  if (get_setting(conn, kMidnightRowsCheckedKey, "") == "1") return {};
  // The last row id when the walk begins: rows written later go through this build's triggers.
  auto last = query_integer(*conn.lock(), "SELECT MAX(id) FROM activity_intervals");
  if (!last) return fail(last.error());
  MidnightTest test;
  std::int64_t after = std::numeric_limits<std::int64_t>::min();
  while (*last) {
    auto read =
        clear_slice(*conn.lock(), after, **last, std::max<std::int64_t>(rows_per_step, 1), test);
    if (!read) return fail(read.error());
    if (!*read) break;
    after = **read;
    pause();
  }
  return set_setting(conn, kMidnightRowsCheckedKey, "1");
}

}  // namespace quorlane::db
