#include "db/intervals/upload_rows.hpp"

#include "db/database.hpp"
#include "db/intervals/interval_row.hpp"

namespace quorlane::db {
namespace {

// Rows of an import still running (see db/intervals/import_journal.hpp) wait until it ends well.
#define NOT_ON_PROBATION                                                                     \
  "NOT EXISTS (SELECT 1 FROM import_rows r JOIN import_runs u ON u.import_id = r.import_id " \
  "WHERE r.row_id = activity_intervals.id) AND NOT EXISTS (SELECT 1 FROM import_grown g "    \
  "WHERE g.row_id = activity_intervals.id)"

constexpr std::string_view kSelectPending =
    "SELECT id, start_time, end_time, duration_seconds, os_platform, device_name, process_name, "
    "app_name, window_title, site_domain, category, window_state, monitor_count, end_reason, "
    "is_idle\n"
    "                 FROM activity_intervals\n"
    "                 WHERE sync_status = 0\n"
    "                   AND id != ?1\n"
    "                   AND end_time <= ?2\n"
    "                   AND " NOT_ON_PROBATION
    "\n"
    "                 ORDER BY id ASC\n"
    "                 LIMIT ?3";

// Only the sent state of the row is marked: the end reason is compared as the record read it,
// with its default standing in for NULL.
constexpr std::string_view kMarkSent =
    "UPDATE activity_intervals SET sync_status = 1\n"
    "WHERE id = ?1 AND end_time = ?2 AND duration_seconds = ?3\n"
    "  AND COALESCE(end_reason, ?5) = ?4";

constexpr std::string_view kCountPending =
    "SELECT COUNT(*) FROM activity_intervals WHERE sync_status = 0 AND id != ?1 "
    "AND " NOT_ON_PROBATION;

#undef NOT_ON_PROBATION

}  // namespace

std::int64_t open_interval_row_id(Database& db) {
  auto checkpoint = db.checkpoint->lock();
  return checkpoint->stored ? checkpoint->row_id : -1;
}

Result<std::vector<ActivityInterval>> read_pending_batch(Database& db, std::int64_t left_out_id,
                                                         std::int64_t cutoff_ms,
                                                         std::size_t limit) {
  auto conn = db.conn->lock();
  auto statement = conn->prepare(kSelectPending);
  if (!statement) return fail(std::move(statement.error()));
  statement->bind(1, left_out_id).bind(2, cutoff_ms).bind(3, static_cast<std::int64_t>(limit));
  std::vector<ActivityInterval> rows;
  while (true) {
    auto row = statement->step();
    if (!row || !*row) break;
    if (auto interval = map_interval_row(*statement)) rows.push_back(std::move(*interval));
  }
  return rows;
}

void mark_rows_sent(Database& db, std::span<const ActivityInterval> sent) {
  if (sent.empty()) return;
  auto conn = db.conn->lock();
  if (!conn->exec_batch("BEGIN")) return;
  if (auto statement = conn->prepare(kMarkSent)) {
    const std::string fallback_reason = default_end_reason();
    for (const auto& row : sent) {
      statement->bind(1, row.id.value_or(0))
          .bind(2, row.end_time)
          .bind(3, row.duration_seconds)
          .bind(4, row.end_reason)
          .bind(5, fallback_reason);
      (void)statement->run();
      statement->reset();
    }
  }
  if (!conn->exec_batch("COMMIT")) (void)conn->exec_batch("ROLLBACK");
}

std::int64_t count_pending_rows(Database& db, std::int64_t left_out_id) {
  auto conn = db.conn->lock();
  auto statement = conn->prepare(kCountPending);
  if (!statement) return 0;
  statement->bind(1, left_out_id);
  auto row = statement->step();
  if (!row || !*row) return 0;
  return statement->column_int64(0);
}

}  // namespace quorlane::db
