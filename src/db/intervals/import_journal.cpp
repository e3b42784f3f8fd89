/*
 * Keeps the journal that lets a backup import be kept or undone, entirely in SQLite tables shared
 * by every connection: import_runs holds the open runs, import_rows the ids an import added,
 * import_grown what each import gave a row it lengthened, import_grown_base that row's values
 * apart from the imports under way, and import_writer the mark of the import now writing. A batch
 * opens a run with begin_import_run, brackets its writes with begin_import_writes and
 * end_import_writes, and records with record_added_rows and record_growth. A run that ends well
 * goes through keep_import, then forget_kept_rows. A failed one is undone by repeated
 * undo_import_step calls until it answers false, and at open undo_unfinished_imports does this
 * newest run first.
 */
#include "db/intervals/import_journal.hpp"

#include <optional>

#include "common/local_time.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/intervals/device_list.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

// Rows deleted per undo step: a step holds the lock for a few milliseconds.
constexpr std::int64_t kRowsPerStep = 8000;

// A deleted row leaves the journal, whoever deletes it, so that an id given again after a clear
// is never taken for an imported one.
constexpr std::string_view kForgetTrigger =
    "CREATE TRIGGER IF NOT EXISTS import_journal_forget AFTER DELETE ON activity_intervals "
    "BEGIN DELETE FROM import_rows WHERE row_id = OLD.id; "
    "DELETE FROM import_grown WHERE row_id = OLD.id; "
    "DELETE FROM import_grown_base WHERE row_id = OLD.id; END";

// What another writer (not an import, whose writes are marked in import_writer) gives an extended
// row raises the row's earlier values as well, so that an undo keeps it.
constexpr std::string_view kFollowTrigger =
    "CREATE TRIGGER IF NOT EXISTS import_grown_follow AFTER UPDATE OF end_time, "
    "duration_seconds, end_reason, sync_status ON activity_intervals "
    "WHEN NOT EXISTS (SELECT 1 FROM import_writer) BEGIN UPDATE import_grown_base SET "
    "end_time = CASE WHEN NEW.end_time > OLD.end_time THEN MAX(end_time, NEW.end_time) "
    "ELSE end_time END, "
    "duration_seconds = CASE WHEN NEW.duration_seconds > OLD.duration_seconds "
    "THEN MAX(duration_seconds, NEW.duration_seconds) ELSE duration_seconds END, "
    "end_reason = CASE WHEN NEW.end_reason IS NOT OLD.end_reason THEN NEW.end_reason "
    "ELSE end_reason END, sync_status = NEW.sync_status WHERE row_id = NEW.id; END";

// One undo step's ids, lowest first, with ?2 the step size. The step selects and deletes through
// this same subquery, and the forget trigger takes each deleted row out of import_rows, so the
// next step reaches the next ids.
constexpr std::string_view kOneStep =
    "SELECT row_id FROM import_rows WHERE import_id = ?1 ORDER BY row_id LIMIT ?2";

// Each extended row gets the larger of its earlier values and what the other imports under way
// gave it; the end reason of the larger end.
constexpr std::string_view kRestoreGrown =
    "UPDATE activity_intervals SET "
    "end_time = MAX(b.end_time, COALESCE(o.end_time, b.end_time)), "
    "duration_seconds = MAX(b.duration_seconds, COALESCE(o.duration_seconds, "
    "b.duration_seconds)), "
    "end_reason = CASE WHEN o.end_time > b.end_time THEN (SELECT g.end_reason FROM "
    "import_grown g WHERE g.row_id = b.row_id AND g.import_id != ?1 ORDER BY g.end_time DESC "
    "LIMIT 1) ELSE b.end_reason END, "
    "sync_status = CASE WHEN o.row_id IS NULL THEN b.sync_status ELSE 0 END "
    "FROM import_grown_base b JOIN import_grown x ON x.row_id = b.row_id AND x.import_id = ?1 "
    "LEFT JOIN (SELECT row_id, MAX(end_time) AS end_time, MAX(duration_seconds) AS "
    "duration_seconds FROM import_grown WHERE import_id != ?1 GROUP BY row_id) o "
    "ON o.row_id = b.row_id WHERE activity_intervals.id = b.row_id";

// Used on keep: this import's extensions become part of the earlier values, so that a later undo
// of another import leaves them. Example: base end 100 and this import gave 150, so the base
// becomes end 150 with this import's end reason. sync_status 0 keeps the changed row waiting for
// upload.
constexpr std::string_view kFoldGrown =
    "UPDATE import_grown_base SET "
    "end_time = MAX(import_grown_base.end_time, g.end_time), "
    "duration_seconds = MAX(import_grown_base.duration_seconds, g.duration_seconds), "
    "end_reason = CASE WHEN g.end_time > import_grown_base.end_time THEN g.end_reason "
    "ELSE import_grown_base.end_reason END, sync_status = 0 "
    "FROM import_grown g WHERE g.row_id = import_grown_base.row_id AND g.import_id = ?1";

// A base no import_grown entry still refers to is dropped, so the next record_growth of that row
// takes its values afresh through INSERT OR IGNORE.
constexpr std::string_view kForgetLoneBases =
    "DELETE FROM import_grown_base WHERE NOT EXISTS "
    "(SELECT 1 FROM import_grown g WHERE g.row_id = import_grown_base.row_id)";

// The local dates of the cached days covered by the rows (start, end) that `starts_sql` selects
// with `values` bound.
template <typename... Values>
Result<void> note_dates(Connection& conn, std::string_view starts_sql, std::set<std::string>& dates,
                        const Values&... values) {
  // The values are bound in order from ?1 through the fold over `values`. Columns 0 and 1 must be
  // a row's start and end.
  auto starts = conn.prepare(starts_sql);
  if (!starts) return fail(starts.error());
  int index = 0;
  (starts->bind(++index, values), ...);
  // A false step means the rows ran out and ends with success. An error returns at once, leaving
  // `dates` partly filled.
  for (;;) {
    auto row = starts->step();
    if (!row) return fail(row.error());
    if (!*row) return {};
    auto noted = note_covered_dates(conn, starts->column_int64(0), starts->column_int64(1), dates);
    if (!noted) return noted;
  }
}

// Answers true when a row came back, that is, while the run is still in import_runs.
Result<bool> run_open(Connection& conn, std::int64_t import_id) {
  auto open = conn.prepare("SELECT 1 FROM import_runs WHERE import_id = ?1");
  if (!open) return fail(open.error());
  open->bind(1, import_id);
  auto row = open->step();
  if (!row) return fail(row.error());
  return *row;
}

// Gives the extended rows what they hold without the import, and ends its run.
Result<void> restore_grown(Connection& conn, std::int64_t import_id, std::set<std::string>& dates) {
  // Entries of rows deleted while the journal's trigger was missing.
  if (auto forgot = run_statement(conn, "DELETE FROM import_rows WHERE import_id = ?1", import_id);
      !forgot) {
    return forgot;
  }
  // The dates are noted while the rows still reach the ends this import gave them, so the days
  // beyond the restored end are cleared too.
  if (auto noted = note_dates(conn,
                              "SELECT a.start_time, a.end_time FROM activity_intervals a JOIN "
                              "import_grown g ON a.id = g.row_id WHERE g.import_id = ?1",
                              dates, import_id);
      !noted) {
    return noted;
  }
  // This runs before this import's import_grown entries go, because the statement joins them.
  // Example: base end 100, this import 150, another import under way 130 gives end 130 with the
  // other import's end reason and sync_status 0. Without another import it gives 100 and the
  // base's reason and status.
  if (auto restored = run_statement(conn, kRestoreGrown, import_id); !restored) return restored;
  if (auto forgot = run_statement(conn, "DELETE FROM import_grown WHERE import_id = ?1", import_id);
      !forgot) {
    return forgot;
  }
  // Bases still needed by another import under way are kept.
  if (auto forgot = run_statement(conn, kForgetLoneBases); !forgot) return forgot;
  // Ending the run comes last, in the caller's transaction, so a failure before it leaves the run
  // open for a later undo.
  return run_statement(conn, "DELETE FROM import_runs WHERE import_id = ?1", import_id);
}

Result<bool> undo_step_once(Connection& conn, std::int64_t import_id,
                            std::set<std::string>& dates) {
  // Kept apart and merged into `dates` only after the commit, so a rolled-back step adds no dates.
  std::set<std::string> step_dates;
  bool more = false;
  auto undone = run_in_transaction(conn, [&]() -> Result<void> {
    auto open = run_open(conn, import_id);
    // A run already ended is not an error: the step commits nothing and answers false.
    if (!open || !*open) return open ? Result<void>{} : fail(open.error());
    // The mark keeps the follow trigger from raising other imports' bases through the UPDATE in
    // kRestoreGrown.
    if (auto marked = begin_import_writes(conn, import_id); !marked) return marked;
    const std::string step = "SELECT start_time, end_time FROM activity_intervals WHERE id IN (" +
                             std::string(kOneStep) + ")";
    if (auto noted = note_dates(conn, step, step_dates, import_id, kRowsPerStep); !noted) {
      return noted;
    }
    const std::string del =
        "DELETE FROM activity_intervals WHERE id IN (" + std::string(kOneStep) + ")";
    // The step size is bound as ?2, the same as for the dates above, so the rows noted are the
    // rows deleted.
    if (auto deleted = run_statement(conn, del, import_id, kRowsPerStep); !deleted) return deleted;
    // Example: 8000 rows give one step that deletes 8000 and answers true, then a step that
    // deletes none, restores the extended rows and answers false.
    more = conn.changes() > 0;
    if (!more) {
      if (auto restored = restore_grown(conn, import_id, step_dates); !restored) return restored;
    }
    // The cached days are cleared in the same transaction, so they commit or roll back together
    // with the rows.
    for (const std::string& date : step_dates) {
      if (auto cleared = clear_daily_cache_day(conn, date); !cleared) return cleared;
    }
    // The mark is removed before the commit, so it never stays in the file.
    return end_import_writes(conn);
  });
  if (!undone) return fail(undone.error());
  dates.merge(step_dates);
  return more;
}

// Entries of imports that ended well, and the journal of an earlier build, whose id ranges may
// since stand for other rows: its rows are kept.
constexpr std::string_view kForgetEnded =
    "DELETE FROM import_rows WHERE import_id NOT IN (SELECT import_id FROM import_runs); "
    "DELETE FROM import_grown WHERE import_id NOT IN (SELECT import_id FROM import_runs); "
    "DELETE FROM import_grown_base WHERE NOT EXISTS "
    "(SELECT 1 FROM import_grown g WHERE g.row_id = import_grown_base.row_id); "
    "DELETE FROM import_writer; "
    "DROP TABLE IF EXISTS import_batches; DROP TABLE IF EXISTS import_extensions";

}  // namespace

Result<void> track_import_journal(Connection& conn) {
  // An earlier build also indexed the journal by import, which doubled the cost of each entry;
  // its entries are found in the order of their rows.
  if (auto dropped = conn.exec_batch("DROP INDEX IF EXISTS idx_import_rows_import"); !dropped) {
    return dropped;
  }
  // IF NOT EXISTS leaves triggers already in the file as they are, so a repeated call changes
  // nothing.
  if (auto made = conn.exec_batch(kForgetTrigger); !made) return made;
  return conn.exec_batch(kFollowTrigger);
}

// A file never cleared has no count and reads as 0; the first clear stores 1.
Result<std::int64_t> clears_so_far(Connection& conn) {
  auto clears = query_integer(conn, "SELECT clears FROM data_clears");
  if (!clears) return fail(clears.error());
  return clears->value_or(0);
}

// Dropping the trigger is part of the caller's transaction, so a rollback brings it back.
Result<void> lift_journal_deletes(Connection& conn) {
  return conn.exec_batch("DROP TRIGGER IF EXISTS main.import_journal_forget");
}

// Example: the first clear inserts clears 1, and the next raises it to 2. An import comparing its
// ticket sees the difference and stops. The forget trigger is created again at the end.
Result<void> end_all_imports(Connection& conn) {
  return conn.exec_batch(
      "DELETE FROM import_rows; DELETE FROM import_grown; DELETE FROM import_grown_base; "
      "DELETE FROM import_runs; DELETE FROM import_writer; "
      "INSERT INTO data_clears (id, clears) VALUES (1, 1) "
      "ON CONFLICT (id) DO UPDATE SET clears = clears + 1; " +
      std::string(kForgetTrigger));
}

// The new run's rowid serves as its id.
Result<std::int64_t> begin_import_run(Connection& conn) {
  if (auto begun = run_statement(conn, "INSERT INTO import_runs DEFAULT VALUES"); !begun) {
    return fail(begun.error());
  }
  return conn.last_insert_rowid();
}

Result<bool> import_run_open(Connection& conn, std::int64_t import_id) {
  return run_open(conn, import_id);
}

// Any earlier mark is removed first, so import_writer holds one row.
Result<void> begin_import_writes(Connection& conn, std::int64_t import_id) {
  if (auto ended = end_import_writes(conn); !ended) return ended;
  return run_statement(conn, "INSERT INTO import_writer (import_id) VALUES (?1)", import_id);
}

Result<void> end_import_writes(Connection& conn) {
  return run_statement(conn, "DELETE FROM import_writer");
}

// Every stored id in the range is recorded under import ?3.
Result<void> record_added_rows(Connection& conn, std::int64_t import_id, std::int64_t first_id,
                               std::int64_t last_id) {
  return run_statement(conn,
                       "INSERT INTO import_rows (row_id, import_id) SELECT id, ?3 FROM "
                       "activity_intervals WHERE id BETWEEN ?1 AND ?2",
                       first_id, last_id, import_id);
}

// INSERT OR IGNORE keeps the first base noted, taken from the row before it changes. Later
// extensions by any import under way leave that base alone.
Result<void> record_growth(Connection& conn, std::int64_t import_id, std::int64_t row_id,
                           std::int64_t end_time, std::int64_t duration,
                           std::string_view end_reason) {
  if (auto based = run_statement(conn,
                                 "INSERT OR IGNORE INTO import_grown_base (row_id, end_time, "
                                 "duration_seconds, end_reason, sync_status) SELECT id, end_time, "
                                 "duration_seconds, end_reason, sync_status FROM "
                                 "activity_intervals WHERE id = ?1",
                                 row_id);
      !based) {
    return based;
  }
  // Example: extending with end 150 and reason a, then 140 and b, keeps 150 and a; a later 170 and
  // c gives 170 and c.
  return run_statement(
      conn,
      "INSERT INTO import_grown (row_id, import_id, end_time, duration_seconds, end_reason) "
      "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (row_id, import_id) DO UPDATE SET "
      "end_reason = CASE WHEN excluded.end_time > end_time THEN excluded.end_reason "
      "ELSE end_reason END, end_time = MAX(end_time, excluded.end_time), "
      "duration_seconds = MAX(duration_seconds, excluded.duration_seconds)",
      row_id, import_id, end_time, duration, end_reason);
}

// Updates nothing when no base exists for the row.
Result<void> note_growth_outside_imports(Connection& conn, std::int64_t row_id,
                                         std::int64_t end_time, std::int64_t duration) {
  return run_statement(conn,
                       "UPDATE import_grown_base SET end_time = MAX(end_time, ?2), "
                       "duration_seconds = MAX(duration_seconds, ?3), sync_status = 0 "
                       "WHERE row_id = ?1",
                       row_id, end_time, duration);
}

// The fold runs before this import's entries are deleted, because it joins them. With its run
// gone, its import_rows entries no longer join import_runs, so other imports see its rows as
// stored.
Result<void> keep_import(Connection& conn, std::int64_t import_id) {
  return run_in_transaction(conn, [&]() -> Result<void> {
    if (auto folded = run_statement(conn, kFoldGrown, import_id); !folded) return folded;
    if (auto forgot =
            run_statement(conn, "DELETE FROM import_grown WHERE import_id = ?1", import_id);
        !forgot) {
      return forgot;
    }
    if (auto forgot = run_statement(conn, kForgetLoneBases); !forgot) return forgot;
    return run_statement(conn, "DELETE FROM import_runs WHERE import_id = ?1", import_id);
  });
}

// Restricted to this import, so other imports' entries in the same id range stay.
Result<void> forget_kept_rows(Connection& conn, std::int64_t import_id, std::int64_t first_id,
                              std::int64_t last_id) {
  // A deleted row's id may since stand for another import's row.
  return run_statement(conn,
                       "DELETE FROM import_rows WHERE row_id BETWEEN ?1 AND ?2 AND import_id = ?3",
                       first_id, last_id, import_id);
}

// Dates from a failed first try are not added, as undo_step_once merges them only after a commit.
// The retry's error is the one returned.
Result<bool> undo_import_step(Connection& conn, std::int64_t import_id,
                              std::set<std::string>& dates) {
  auto undone = undo_step_once(conn, import_id, dates);
  if (undone) return undone;
  // The rows are the truth: what is derived from them is built again rather than kept in the way.
  (void)count_devices_again(conn);
  clear_daily_caches(conn);
  return undo_step_once(conn, import_id, dates);
}

// Each pass takes the lock and undoes the highest open run, step by step, while holding it.
// restore_grown deletes that run, so the next MAX finds the one before it.
Result<void> undo_unfinished_imports(Guarded<Connection>& conn) {
  std::set<std::string> dates;
  for (;;) {
    auto locked = conn.lock();
    auto import_id = query_integer(*locked, "SELECT MAX(import_id) FROM import_runs");
    if (!import_id) return fail(import_id.error());
    // A NULL MAX means no run is left, so the ended imports' entries and the earlier build's
    // tables are cleaned up in one batch.
    if (!*import_id) return locked->exec_batch(kForgetEnded);
    for (;;) {
      auto more = undo_import_step(*locked, **import_id, dates);
      if (!more) return fail(more.error());
      if (!*more) break;
    }
  }
}

}  // namespace quorlane::db
