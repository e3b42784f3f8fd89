#include "db/intervals/import_journal.hpp"

#include <optional>

#include "common/local_time.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kFirstBatch =
    "SELECT first_id, last_id FROM import_batches WHERE import_id = ?1 "
    "ORDER BY first_id LIMIT 1";

// The local dates of the starts that `starts_sql` selects with `values` bound.
template <typename... Values>
Result<void> note_dates(Connection& conn, std::string_view starts_sql, std::set<std::string>& dates,
                        const Values&... values) {
  auto starts = conn.prepare(starts_sql);
  if (!starts) return fail(starts.error());
  int index = 0;
  (starts->bind(++index, values), ...);
  for (;;) {
    auto row = starts->step();
    if (!row) return fail(row.error());
    if (!*row) return {};
    const std::int64_t start = starts->column_int64(0);
    if (within_local_calendar(start)) dates.insert(local_date_text(start));
  }
}

Result<void> undo_batch(Connection& conn, std::int64_t first_id, std::int64_t last_id,
                        std::set<std::string>& dates) {
  std::set<std::string> batch_dates;
  auto undone = run_in_transaction(conn, [&]() -> Result<void> {
    if (auto noted = note_dates(conn,
                                "SELECT start_time FROM activity_intervals WHERE id BETWEEN ?1 "
                                "AND ?2",
                                batch_dates, first_id, last_id);
        !noted) {
      return noted;
    }
    if (auto deleted = run_statement(
            conn, "DELETE FROM activity_intervals WHERE id BETWEEN ?1 AND ?2", first_id, last_id);
        !deleted) {
      return deleted;
    }
    for (const std::string& date : batch_dates) {
      if (auto cleared = clear_daily_cache_day(conn, date); !cleared) return cleared;
    }
    return run_statement(conn, "DELETE FROM import_batches WHERE first_id = ?1", first_id);
  });
  if (!undone) return undone;
  dates.merge(batch_dates);
  return {};
}

// Gives the rows import `import_id` extended their old values back, each only while it still
// ends where the import left it (a later import may have extended it again since).
constexpr std::string_view kRestoreExtended =
    "UPDATE activity_intervals SET end_time = e.old_end_time, "
    "duration_seconds = e.old_duration_seconds, end_reason = e.old_end_reason, "
    "sync_status = e.old_sync_status FROM import_extensions e "
    "WHERE e.import_id = ?1 AND activity_intervals.id = e.row_id "
    "AND activity_intervals.end_time = e.new_end_time";

Result<void> undo_extensions(Connection& conn, std::int64_t import_id,
                             std::set<std::string>& dates) {
  std::set<std::string> changed_dates;
  auto undone = run_in_transaction(conn, [&]() -> Result<void> {
    if (auto noted =
            note_dates(conn,
                       "SELECT a.start_time FROM activity_intervals a "
                       "JOIN import_extensions e ON a.id = e.row_id WHERE e.import_id = ?1",
                       changed_dates, import_id);
        !noted) {
      return noted;
    }
    if (auto restored = run_statement(conn, kRestoreExtended, import_id); !restored) {
      return restored;
    }
    for (const std::string& date : changed_dates) {
      if (auto cleared = clear_daily_cache_day(conn, date); !cleared) return cleared;
    }
    return run_statement(conn, "DELETE FROM import_extensions WHERE import_id = ?1", import_id);
  });
  if (!undone) return undone;
  dates.merge(changed_dates);
  return {};
}

// Any import that left rows or extensions in the journal.
Result<std::optional<std::int64_t>> any_unfinished_import(Connection& conn) {
  auto first = conn.prepare(
      "SELECT import_id FROM import_batches UNION ALL SELECT import_id FROM import_extensions "
      "LIMIT 1");
  if (!first) return fail(first.error());
  auto row = first->step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(first->column_int64(0));
}

}  // namespace

Result<std::int64_t> new_import_id(Connection& conn) {
  auto last = conn.prepare(
      "SELECT COALESCE(MAX(import_id), 0) + 1 FROM (SELECT import_id FROM import_batches "
      "UNION ALL SELECT import_id FROM import_extensions)");
  if (!last) return fail(last.error());
  auto row = last->step();
  if (!row) return fail(row.error());
  return *row ? last->column_int64(0) : 1;
}

Result<void> record_import_batch(Connection& conn, std::int64_t import_id, std::int64_t first_id,
                                 std::int64_t last_id) {
  return run_statement(conn,
                       "INSERT INTO import_batches (import_id, first_id, last_id) "
                       "VALUES (?1, ?2, ?3)",
                       import_id, first_id, last_id);
}

Result<void> record_extension(Connection& conn, std::int64_t import_id, std::int64_t row_id,
                              std::int64_t new_end) {
  return run_statement(
      conn,
      "INSERT INTO import_extensions (row_id, import_id, old_end_time, old_duration_seconds, "
      "old_end_reason, old_sync_status, new_end_time) "
      "SELECT id, ?2, end_time, duration_seconds, end_reason, sync_status, ?3 "
      "FROM activity_intervals WHERE id = ?1 "
      "ON CONFLICT (row_id, import_id) DO UPDATE SET new_end_time = excluded.new_end_time",
      row_id, import_id, new_end);
}

Result<void> keep_import(Connection& conn, std::int64_t import_id) {
  return run_in_transaction(conn, [&]() -> Result<void> {
    if (auto kept =
            run_statement(conn, "DELETE FROM import_batches WHERE import_id = ?1", import_id);
        !kept) {
      return kept;
    }
    return run_statement(conn, "DELETE FROM import_extensions WHERE import_id = ?1", import_id);
  });
}

Result<bool> undo_import_batch(Connection& conn, std::int64_t import_id,
                               std::set<std::string>& dates) {
  auto batch = conn.prepare(kFirstBatch);
  if (!batch) return fail(batch.error());
  batch->bind(1, import_id);
  auto row = batch->step();
  if (!row) return fail(row.error());
  if (!*row) {
    batch->reset();
    if (auto restored = undo_extensions(conn, import_id, dates); !restored) {
      return fail(restored.error());
    }
    return false;
  }
  const std::int64_t first_id = batch->column_int64(0);
  const std::int64_t last_id = batch->column_int64(1);
  batch->reset();
  if (auto undone = undo_batch(conn, first_id, last_id, dates); !undone)
    return fail(undone.error());
  return true;
}

Result<void> undo_unfinished_imports(Guarded<Connection>& conn) {
  std::set<std::string> dates;
  for (;;) {
    auto locked = conn.lock();
    auto import_id = any_unfinished_import(*locked);
    if (!import_id) return fail(import_id.error());
    if (!*import_id) return {};
    auto undone = undo_import_batch(*locked, **import_id, dates);
    if (!undone) return fail(undone.error());
  }
}

}  // namespace quorlane::db
