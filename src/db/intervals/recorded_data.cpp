#include "db/intervals/recorded_data.hpp"

#include <mutex>
#include <string_view>

#include "db/daily/cached_day_rows.hpp"
#include "db/intervals/device_list.hpp"
#include "db/intervals/import_journal.hpp"
#include "db/intervals/row_span.hpp"
#include "db/intervals/written_days.hpp"
#include "db/recording/clock_steps.hpp"
#include "db/sqlite/row_reader.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kSelectEarliest =
    "SELECT MIN(start_time) FROM activity_intervals WHERE start_time > 0";

constexpr std::string_view kResetRowCounter =
    "DELETE FROM sqlite_sequence WHERE name = 'activity_intervals'";

// Every row goes, with the row counter, the cached days, the device counts, the notes of other
// writers, the row-span mark and the journal of every import under way, in one transaction, so
// that a kill at any moment leaves all of them or none; the triggers that would cost a step per
// row are set aside within it.
Result<void> delete_all_rows(Connection& conn) {
  return run_in_transaction(conn, [&]() -> Result<void> {
    if (auto lifted = lift_device_deletes(conn); !lifted) return lifted;
    if (auto lifted = lift_journal_deletes(conn); !lifted) return lifted;
    if (auto lifted = lift_written_day_deletes(conn); !lifted) return lifted;
    if (auto forgot = forget_written_days(conn); !forgot) return forgot;
    if (auto rows = run_statement(conn, "DELETE FROM activity_intervals"); !rows) return rows;
    if (auto reset = run_statement(conn, kResetRowCounter); !reset) return reset;
    if (auto cleared = empty_daily_caches(conn); !cleared) return cleared;
    if (auto marked = mark_rows_cleared(conn); !marked) return marked;
    if (auto counted = count_no_devices(conn); !counted) return counted;
    if (auto noting = note_deletes_again(conn); !noting) return noting;
    return end_all_imports(conn);
  });
}

Result<void> delete_intervals(Database& db) {
  auto conn = db.conn->lock();
  if (auto deleted = delete_all_rows(*conn); !deleted) return deleted;
  // Before the lock goes, so that an import accepted from now on runs after the clear.
  db.clears->store(clears_so_far(*conn).value_or(db.clears->load() + 1));
  note_rows_cleared(*conn);
  forgot_written_days(*conn);
  return {};
}

}  // namespace

Result<std::optional<std::int64_t>> earliest_start_time(Database& db) {
  auto conn = db.conn->lock();
  auto statement = conn->prepare(kSelectEarliest);
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row || statement->is_null(0)) return std::optional<std::int64_t>{};
  auto earliest = read_int64(*statement, 0);
  if (!earliest) return fail(std::move(earliest.error()));
  return std::optional<std::int64_t>{*earliest};
}

ImportTicket accept_import(const Database& db) { return ImportTicket{db.clears->load()}; }

Result<void> clear_recorded_data(Database& db) {
  std::lock_guard events(*db.event_lock);
  const std::int64_t now = follow_clock(db).readings.wall_ms;
  if (auto deleted = delete_intervals(db); !deleted) return deleted;
  if (auto current = db.current_interval->lock(); *current) {
    (*current)->id = std::nullopt;
    (*current)->start_time = now;
    (*current)->end_time = now;
    (*current)->duration_seconds = 0;
  }
  db.checkpoint->lock()->stored = false;
  *db.idle_start->lock() = std::nullopt;
  return {};
}

}  // namespace quorlane::db
