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

Result<void> note_dates(Connection& conn, std::int64_t first_id, std::int64_t last_id,
                        std::set<std::string>& dates) {
  auto starts =
      conn.prepare("SELECT start_time FROM activity_intervals WHERE id BETWEEN ?1 AND ?2");
  if (!starts) return fail(starts.error());
  starts->bind(1, first_id).bind(2, last_id);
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
    if (auto noted = note_dates(conn, first_id, last_id, batch_dates); !noted) return noted;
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

// The import of the batch with the lowest first id, if any.
Result<std::optional<std::int64_t>> any_unfinished_import(Connection& conn) {
  auto first = conn.prepare("SELECT import_id FROM import_batches ORDER BY first_id LIMIT 1");
  if (!first) return fail(first.error());
  auto row = first->step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(first->column_int64(0));
}

}  // namespace

Result<void> record_import_batch(Connection& conn, std::int64_t import_id, std::int64_t first_id,
                                 std::int64_t last_id) {
  return run_statement(conn,
                       "INSERT INTO import_batches (import_id, first_id, last_id) "
                       "VALUES (?1, ?2, ?3)",
                       import_id, first_id, last_id);
}

Result<void> keep_import(Connection& conn, std::int64_t import_id) {
  return run_statement(conn, "DELETE FROM import_batches WHERE import_id = ?1", import_id);
}

Result<bool> undo_import_batch(Connection& conn, std::int64_t import_id,
                               std::set<std::string>& dates) {
  auto batch = conn.prepare(kFirstBatch);
  if (!batch) return fail(batch.error());
  batch->bind(1, import_id);
  auto row = batch->step();
  if (!row) return fail(row.error());
  if (!*row) return false;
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
