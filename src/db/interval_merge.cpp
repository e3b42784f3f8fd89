/*
 * Implements merge_intervals. One Merger prepares the duplicate lookup and the insert once, and
 * merge_locked runs both for each interval in order inside a single transaction, collecting the
 * local dates that gained rows and clearing their daily caches before the commit. merge_intervals
 * holds the connection lock only for that transaction, then lets the cache rebuild take the lock
 * again.
 */
#include "db/interval_merge.hpp"

#include <set>
#include <string>
#include <string_view>

#include "common/local_time.hpp"
#include "db/aggregation_rules.hpp"
#include "db/daily_cache.hpp"
#include "db/interval_row.hpp"
#include "db/row_span.hpp"
#include "db/run_statement.hpp"

namespace quorlane::db {
namespace {

// ?5 is this computer's device name, which a stored NULL device reads as.
constexpr std::string_view kFindDuplicate =
    "SELECT id FROM activity_intervals "
    "WHERE start_time = ?1 AND end_time = ?2 AND process_name = ?3 "
    "AND COALESCE(device_name, ?5) = ?4 LIMIT 1";

constexpr std::string_view kInsert =
    "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, os_platform, "
    "device_name, process_name, app_name, window_title, site_domain, category, window_state, "
    "monitor_count, end_reason, is_idle, sync_status) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0)";

// The statements of one merge, prepared once and reused for every interval.
class Merger {
 public:
  static Result<Merger> prepare(Connection& conn) {
    auto find = conn.prepare(kFindDuplicate);
    if (!find) return fail(find.error());
    auto insert = conn.prepare(kInsert);
    if (!insert) return fail(insert.error());
    return Merger(std::move(*find), std::move(*insert));
  }

  // Resets the statement before rebinding so that it can be reused; returns true when a matching
  // row exists. Lookups run in the same transaction as the earlier inserts, so an interval
  // repeated within one list is stored once.
  Result<bool> is_stored(const ActivityInterval& interval, std::string_view this_device) {
    find_.reset();
    find_.bind(1, interval.start_time)
        .bind(2, interval.end_time)
        .bind(3, interval.process_name)
        .bind(4, interval.device_name)
        .bind(5, this_device);
    return find_.step();
  }

  // Binds fourteen columns; sync_status is always 0 and the interval's id is never bound, so the
  // store assigns a new one.
  Result<void> insert(const ActivityInterval& interval) {
    insert_.reset();
    insert_.bind(1, interval.start_time)
        .bind(2, interval.end_time)
        .bind(3, interval.duration_seconds)
        .bind(4, interval.os_platform)
        .bind(5, interval.device_name)
        .bind(6, interval.process_name)
        .bind(7, interval.app_name)
        .bind(8, interval.window_title)
        .bind(9, interval.site_domain)
        .bind(10, interval.category)
        .bind(11, interval.window_state)
        .bind(12, static_cast<std::int64_t>(interval.monitor_count))
        .bind(13, interval.end_reason)
        .bind(14, std::int64_t{interval.is_idle ? 1 : 0});
    return insert_.run();
  }

 private:
  Merger(Statement find, Statement insert) : find_(std::move(find)), insert_(std::move(insert)) {}
  Statement find_;
  Statement insert_;
};

Result<MergeCounts> merge_locked(Connection& conn, std::span<const ActivityInterval> intervals) {
  MergeCounts counts;
  std::set<std::string> touched_dates;
  const std::string this_device = current_device_name();
  const BulkRowInsert bulk(conn);
  auto merged = run_in_transaction(conn, [&]() -> Result<void> {
    auto merger = Merger::prepare(conn);
    if (!merger) return fail(merger.error());
    for (const ActivityInterval& interval : intervals) {
      auto stored = merger->is_stored(interval, this_device);
      if (!stored) return fail(stored.error());
      if (*stored) {
        ++counts.skipped_duplicates;
        continue;
      }
      // Returning an error from the lambda makes run_in_transaction roll back every insert and
      // cache clear of this call.
      if (auto inserted = merger->insert(interval); !inserted) return inserted;
      ++counts.imported;
      // Only dates within the local calendar get their cache cleared; the set keeps each date
      // once, however many rows it gains.
      if (within_local_calendar(interval.start_time)) {
        touched_dates.insert(local_date_text(interval.start_time));
      }
    }
    for (const std::string& date : touched_dates) {
      if (auto cleared = clear_daily_cache_day(conn, date); !cleared) return cleared;
    }
    return {};
  });
  if (!merged) return fail(merged.error());
  // Set only after the commit succeeds, from the deduplicated dates.
  counts.days_cleared = touched_dates.size();
  return counts;
}

}  // namespace

Result<MergeCounts> merge_intervals(Guarded<Connection>& conn, const Clock& clock,
                                    std::span<const ActivityInterval> intervals) {
  // An empty list returns zero counts without taking the lock.
  if (intervals.empty()) return MergeCounts{};
  // The lock from conn.lock() is released at the end of this statement, so
  // fill_missing_daily_caches can take it again below.
  auto counts = merge_locked(*conn.lock(), intervals);
  if (!counts) return counts;
  // The rebuild's result is dropped: a failure there is not reported, and the merge still returns
  // its counts.
  if (counts->days_cleared > 0) (void)fill_missing_daily_caches(conn, clock);
  return counts;
}

}  // namespace quorlane::db
