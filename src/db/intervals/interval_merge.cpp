#include "db/intervals/interval_merge.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "common/local_time.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cache_warmup.hpp"
#include "db/daily/cached_day_rows.hpp"
#include "db/daily/cached_day_triggers.hpp"
#include "db/intervals/device_list.hpp"
#include "db/intervals/import_journal.hpp"
#include "db/intervals/interval_row.hpp"
#include "db/intervals/row_span.hpp"
#include "db/intervals/stored_keys.hpp"
#include "db/intervals/written_days.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

// The stored rows an interval may be: the same start, process and device (a stored NULL device
// reads as this computer's, ?4). Each arm is one seek on the import key index, however many rows
// share the start; the caller keeps the one reaching furthest, as an ORDER BY here would build
// two temporary trees on every call. The rows of another import under way
// (?5 is this one's) are not stored yet; a row that other imports under way extended reaches
// only as far as it does without them, so that their undo cannot take away what this import
// found already there. Rows from ?6 on were added by this batch, which records them at its end.
#define SAME_START_ARM(DEVICE)                                                               \
  "SELECT a.id, CASE WHEN b.row_id IS NULL THEN a.end_time ELSE MAX(b.end_time, "            \
  "COALESCE(g.end_time, b.end_time)) END AS seen_end, a.id >= ?6 OR EXISTS (SELECT 1 FROM "  \
  "import_rows r WHERE r.row_id = a.id AND r.import_id = ?5) AS own FROM "                   \
  "activity_intervals a "                                                                    \
  "LEFT JOIN import_grown_base b ON b.row_id = a.id LEFT JOIN import_grown g ON g.row_id = " \
  "a.id AND g.import_id = ?5 WHERE a.start_time = ?1 AND a.process_name = ?2 AND " DEVICE    \
  " AND NOT EXISTS (SELECT 1 FROM import_rows r JOIN import_runs u ON u.import_id = "        \
  "r.import_id WHERE r.row_id = a.id AND r.import_id != ?5)"

constexpr std::string_view kFindSameStart = SAME_START_ARM(
    "a.device_name = ?3") " UNION ALL " SAME_START_ARM("?3 = ?4 AND a.device_name IS NULL");

#undef SAME_START_ARM

// The longer copy's end stands for the whole interval, and the larger of the two durations: an
// extension never takes counted seconds away. The row waits to be uploaded again.
constexpr std::string_view kExtend =
    "UPDATE activity_intervals SET end_reason = CASE WHEN ?2 > end_time THEN ?4 ELSE end_reason "
    "END, end_time = MAX(end_time, ?2), duration_seconds = MAX(duration_seconds, ?3), "
    "sync_status = 0 WHERE id = ?1";

struct StoredRow {
  std::int64_t id = 0;
  std::int64_t end_time = 0;  // as far as this import sees it
  bool own = false;           // added by this import
};

Result<std::optional<StoredRow>> stored_row(Statement& find, const ActivityInterval& interval,
                                            std::string_view this_device,
                                            std::optional<std::int64_t> import_id,
                                            std::optional<std::int64_t> batch_first_id) {
  find.reset();
  find.bind(1, interval.start_time)
      .bind_borrowed(2, interval.process_name)
      .bind_borrowed(3, interval.device_name)
      .bind_borrowed(4, this_device)
      .bind(5, import_id.value_or(0))
      .bind(6, batch_first_id.value_or(std::numeric_limits<std::int64_t>::max()));
  std::optional<StoredRow> furthest;
  for (;;) {
    auto row = find.step();
    if (!row) return fail(row.error());
    if (!*row) return furthest;
    if (!furthest || find.column_int64(1) > furthest->end_time) {
      furthest = StoredRow{find.column_int64(0), find.column_int64(1), find.column_int64(2) != 0};
    }
  }
}

Result<void> insert(Statement& insert, const ActivityInterval& interval) {
  insert.reset();
  bind_new_row(insert, interval);
  return insert.run();
}

// A day builds in a few milliseconds: a step of up to this many, and no longer than a batch,
// pays each step's commit, checkpoint and hand-off a few times less.
constexpr std::size_t kRebuiltDaysPerStep = 24;

// What one batch did, taken into the merge's counts only once it is committed.
struct BatchOutcome {
  std::size_t taken = 0;  // intervals looked at, from the front of the pending ones
  std::uint64_t imported = 0;
  std::uint64_t extended = 0;
  std::uint64_t skipped = 0;
  // The merge's run: kept from an earlier batch, or opened with this batch's first change.
  std::optional<std::int64_t> import_id;
  // The ids of the rows this batch added, which follow each other: no other writer runs while
  // the lock is held.
  std::optional<std::int64_t> first_id;
  std::int64_t last_id = 0;
  std::set<std::string> dates;
};

Result<std::int64_t> journal_id(Connection& conn, BatchOutcome& out) {
  if (!out.import_id) {
    auto id = begin_import_run(conn);
    if (!id) return fail(id.error());
    if (auto marked = begin_import_writes(conn, *id); !marked) return fail(marked.error());
    out.import_id = *id;
  }
  return *out.import_id;
}

Result<void> extend(Connection& conn, Statement& extend, const StoredRow& row,
                    const ActivityInterval& interval, BatchOutcome& out) {
  auto import_id = journal_id(conn, out);
  if (!import_id) return fail(import_id.error());
  // A row of this import's own goes with it on an undo; any other gets its values back.
  if (!row.own) {
    if (auto noted = record_growth(conn, *import_id, row.id, interval.end_time,
                                   interval.duration_seconds, interval.end_reason);
        !noted) {
      return noted;
    }
  }
  extend.reset();
  extend.bind(1, row.id)
      .bind(2, interval.end_time)
      .bind(3, interval.duration_seconds)
      .bind_borrowed(4, interval.end_reason);
  return extend.run();
}

// Stored rows read at most per interval of a batch to tell which intervals need no lookup: a
// history ordered by time (as backups are) has few beyond those of the batch itself.
constexpr std::size_t kKeysPerInterval = 2;

// The keys of the stored rows starting where `intervals` start.
Result<StoredKeys> keys_around(Connection& conn, std::span<const ActivityInterval> intervals) {
  const auto [first, last] = std::ranges::minmax_element(
      intervals, {}, [](const ActivityInterval& interval) { return interval.start_time; });
  return StoredKeys::read(conn, first->start_time, last->start_time,
                          kKeysPerInterval * intervals.size());
}

// Writes intervals from the front until all are written or `batch_time` has passed since the
// first.
Result<void> write_rows(Connection& conn, std::span<const ActivityInterval> intervals,
                        std::string_view this_device,
                        std::chrono::steady_clock::duration batch_time, BatchOutcome& out) {
  auto keys = keys_around(conn, intervals);
  if (!keys) return fail(keys.error());
  auto find = conn.prepare(kFindSameStart);
  if (!find) return fail(find.error());
  auto add = conn.prepare(kInsertNewRow);
  if (!add) return fail(add.error());
  auto lengthen = conn.prepare(kExtend);
  if (!lengthen) return fail(lengthen.error());
  const auto deadline = std::chrono::steady_clock::now() + batch_time;
  for (const ActivityInterval& interval : intervals) {
    if (out.taken > 0 && std::chrono::steady_clock::now() >= deadline) break;
    ++out.taken;
    auto stored = keys->may_hold(interval, this_device)
                      ? stored_row(*find, interval, this_device, out.import_id, out.first_id)
                      : std::optional<StoredRow>();
    if (!stored) return fail(stored.error());
    if (*stored && (*stored)->end_time >= interval.end_time) {
      ++out.skipped;
      continue;
    }
    if (*stored) {
      auto extended = extend(conn, *lengthen, **stored, interval, out);
      if (!extended) return extended;
      ++out.extended;
    } else {
      auto import_id = journal_id(conn, out);
      if (!import_id) return fail(import_id.error());
      if (auto inserted = insert(*add, interval); !inserted) return inserted;
      keys->add(interval);
      out.last_id = conn.last_insert_rowid();
      if (!out.first_id) out.first_id = out.last_id;
      ++out.imported;
    }
    if (auto noted = note_covered_dates(conn, interval.start_time, interval.end_time, out.dates);
        !noted) {
      return noted;
    }
  }
  for (const std::string& date : out.dates) {
    if (auto cleared = clear_daily_cache_day(conn, date); !cleared) return cleared;
  }
  return {};
}

// Fails with `kImportCleared` when the data were cleared since the merge began (`clears` then).
Result<void> check_not_cleared(Connection& conn, std::int64_t clears,
                               std::optional<std::int64_t> import_id) {
  auto now = clears_so_far(conn);
  if (!now) return fail(now.error());
  bool open = *now == clears;
  if (open && import_id) {
    auto run = import_run_open(conn, *import_id);
    if (!run) return fail(run.error());
    open = *run;
  }
  if (!open) return fail(std::string(kImportCleared));
  return {};
}

// One batch in the caller's transaction, with the cached-day, device and written-day insert
// triggers set aside: the batch clears the days of its rows and counts its rows per device itself.
Result<void> write_batch_rows(Connection& conn, std::span<const ActivityInterval> intervals,
                              std::string_view this_device, std::int64_t clears,
                              std::chrono::steady_clock::duration batch_time, BatchOutcome& out) {
  if (auto kept = check_not_cleared(conn, clears, out.import_id); !kept) return kept;
  if (out.import_id) {
    if (auto marked = begin_import_writes(conn, *out.import_id); !marked) return marked;
  }
  if (auto lifted = lift_cached_day_inserts(conn); !lifted) return lifted;
  if (auto lifted = lift_device_inserts(conn); !lifted) return lifted;
  if (auto lifted = lift_written_day_inserts(conn); !lifted) return lifted;
  if (auto rows = write_rows(conn, intervals, this_device, batch_time, out); !rows) return rows;
  if (out.first_id) {
    if (auto recorded = record_added_rows(conn, *out.import_id, *out.first_id, out.last_id);
        !recorded) {
      return recorded;
    }
  }
  const std::int64_t first_id = out.first_id.value_or(out.last_id + 1);
  if (auto counted = count_bulk_inserts(conn, first_id, out.last_id); !counted) return counted;
  if (auto noting = note_inserts_again(conn); !noting) return noting;
  if (auto tracked = track_cached_day_changes(conn); !tracked) return tracked;
  return end_import_writes(conn);
}

}  // namespace

IntervalMerge::IntervalMerge(Guarded<Connection>& conn, const Clock& clock, std::size_t batch_rows,
                             std::chrono::steady_clock::duration batch_time)
    : IntervalMerge(conn, clock, ImportTicket{clears_so_far(*conn.lock()).value_or(-1)}, batch_rows,
                    batch_time) {}

IntervalMerge::IntervalMerge(Guarded<Connection>& conn, const Clock& clock, ImportTicket ticket,
                             std::size_t batch_rows, std::chrono::steady_clock::duration batch_time)
    : conn_(conn),
      clock_(clock),
      batch_rows_(std::max<std::size_t>(batch_rows, 1)),
      batch_time_(batch_time),
      this_device_(current_device_name()),
      clears_(ticket.clears) {}

IntervalMerge::~IntervalMerge() {
  if (!ended_) abandon();
}

Result<void> IntervalMerge::add(ActivityInterval interval) {
  pending_bytes_ += held_bytes(interval);
  pending_.push_back(std::move(interval));
  if (pending_.size() < batch_rows_ && pending_bytes_ < kBatchBytes) return {};
  return write_batch();
}

Result<MergeCounts> IntervalMerge::finish() {
  while (!pending_.empty()) {
    if (auto written = write_batch(); !written) return fail(written.error());
  }
  Result<void> kept;
  {
    auto conn = conn_.lock();
    kept = check_not_cleared(*conn, clears_, import_id_);
    if (kept && import_id_) kept = keep_import(*conn, *import_id_);
  }
  if (!kept) return fail(failed(kept.error()).error());
  ended_ = true;
  if (import_id_) {
    for (const auto& [first_id, last_id] : added_ids_) {
      if (!forget_kept_rows(*conn_.lock(), *import_id_, first_id, last_id)) break;
      conn_.let_waiters_in();
      copy_log_aside();
    }
  }
  counts_.days_cleared = touched_dates_.size();
  // The rebuilt days are written with the log still copied aside, as the rows were.
  rebuild_caches();
  end_checkpoints_aside();
  return counts_;
}

void IntervalMerge::abandon() {
  ended_ = true;
  pending_.clear();
  pending_bytes_ = 0;
  end_checkpoints_aside();
  if (import_id_) {
    // A batch that cannot be undone now is undone at the next open.
    for (;;) {
      auto undone = undo_import_step(*conn_.lock(), *import_id_, touched_dates_);
      if (!undone || !*undone) break;
      conn_.let_waiters_in();
    }
  }
  rebuild_caches();
}

Result<void> IntervalMerge::write_batch() {
  if (pending_.empty()) return {};
  if (checkpoints_aside_) checkpoints_aside_->keep_log_short();
  BatchOutcome batch;
  batch.import_id = import_id_;
  Result<void> written;
  {
    auto conn = conn_.lock();
    if (!checkpoints_aside_) checkpoints_aside_.emplace(*conn);
    // A merge whose first read of the clears failed counts from its first batch.
    if (clears_ < 0) clears_ = clears_so_far(*conn).value_or(-1);
    const BulkRowInsert bulk(*conn);
    written = run_in_transaction(*conn, [&] {
      return write_batch_rows(*conn, pending_, this_device_, clears_, batch_time_, batch);
    });
  }
  // The undo takes the lock itself.
  if (!written) return failed(written.error());
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(batch.taken));
  // Counted again rather than less what was written: moving the rest forward can leave a longer
  // text's buffer under a shorter one, and a count kept by subtraction drifts below zero.
  pending_bytes_ = 0;
  for (const ActivityInterval& interval : pending_) pending_bytes_ += held_bytes(interval);
  import_id_ = batch.import_id;
  counts_.imported += batch.imported;
  counts_.extended += batch.extended;
  counts_.skipped_duplicates += batch.skipped;
  touched_dates_.merge(batch.dates);
  if (batch.first_id) added_ids_.emplace_back(*batch.first_id, batch.last_id);
  // A writer that waited through the batch commits before the copy, not beside it, where it
  // would keep the copy from reaching the log's end.
  conn_.let_waiters_in();
  checkpoints_aside_->checkpoint();
  return {};
}

void IntervalMerge::copy_log_aside() {
  if (!checkpoints_aside_) return;
  checkpoints_aside_->checkpoint();
  checkpoints_aside_->keep_log_short();
}

void IntervalMerge::end_checkpoints_aside() {
  if (!checkpoints_aside_) return;
  // Outside the lock: the tracker's next commit would otherwise sync the merge's pages.
  checkpoints_aside_->settle();
  checkpoints_aside_->end(*conn_.lock());
  checkpoints_aside_.reset();
}

Result<void> IntervalMerge::failed(std::string error) {
  abandon();
  return fail(std::move(error));
}

void IntervalMerge::rebuild_caches() {
  if (touched_dates_.empty()) return;
  WarmupPace pace;
  pace.days_per_step = kRebuiltDaysPerStep;
  pace.days_listed_per_step = kRebuiltDaysPerStep;
  pace.step_time = batch_time_;
  pace.pause = [this] {
    conn_.let_waiters_in();
    copy_log_aside();
  };
  (void)fill_missing_days_in_steps(conn_, clock_, pace);
}

}  // namespace quorlane::db
