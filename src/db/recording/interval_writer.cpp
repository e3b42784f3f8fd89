#include "db/recording/interval_writer.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "common/saturating.hpp"
#include "common/text.hpp"
#include "db/intervals/import_journal.hpp"
#include "db/intervals/interval_row.hpp"
#include "db/recording/clock_steps.hpp"
#include "db/sqlite/row_reader.hpp"
#include "db/sqlite/run_statement.hpp"
#include "tracker/parser/process_names.hpp"

namespace quorlane::db {
namespace {

constexpr std::int64_t kMergeGapMs = 5000;
constexpr std::int64_t kShortestStoredMs = 1000;

// A row of an import under way (added or extended by it) is not joined: its undo would take the
// joined seconds with it.
constexpr std::string_view kLastRowQuery =
    "SELECT id, end_time, app_name, window_title, site_domain, is_idle, COALESCE(device_name, "
    "''),\n"
    "    duration_seconds,\n"
    "    EXISTS (SELECT 1 FROM import_rows r JOIN import_runs u ON u.import_id = r.import_id\n"
    "            WHERE r.row_id = a.id)\n"
    "    OR EXISTS (SELECT 1 FROM import_grown_base b WHERE b.row_id = a.id)\n"
    "    FROM activity_intervals a\n"
    "    ORDER BY id DESC LIMIT 1";
constexpr std::string_view kMergeUpdate =
    "UPDATE activity_intervals\n"
    "    SET end_time = ?1, duration_seconds = duration_seconds + ?2, end_reason = ?3, "
    "sync_status = 0\n"
    "    WHERE id = ?4";
// A close that happened before the checkpoint that last wrote the row (idleness is reported
// back-dated to the last input; an event may be handled after a pass) ends the row at the close
// time and takes back the seconds counted past it, so that the rows of one device never overlap.
constexpr std::string_view kTakeBackCloseUpdate =
    "UPDATE activity_intervals\n"
    "    SET end_time = MAX(?1, start_time),\n"
    "        duration_seconds = MAX(duration_seconds + ?2, 0),\n"
    "        end_reason = ?3,\n"
    "        sync_status = 0\n"
    "    WHERE id = ?4";
// Any other close never moves the row's end back nor takes seconds away, however the wall clock
// was set meanwhile. It and the checkpoint count the row from what it held before the interval
// joined it (?2 is that plus the interval's seconds), so that seconds an import gave the row
// meanwhile are not counted twice.
constexpr std::string_view kCloseUpdate =
    "UPDATE activity_intervals\n"
    "    SET end_time = MAX(end_time, ?1),\n"
    "        duration_seconds = MAX(duration_seconds, ?2),\n"
    "        end_reason = ?3,\n"
    "        sync_status = 0\n"
    "    WHERE id = ?4";
constexpr std::string_view kCheckpointUpdate =
    "UPDATE activity_intervals\n"
    "    SET end_time = MAX(end_time, ?1),\n"
    "        duration_seconds = MAX(duration_seconds, ?2),\n"
    "        sync_status = 0\n"
    "    WHERE id = ?3";

constexpr std::string_view kDeleteRow = "DELETE FROM activity_intervals WHERE id = ?1";

struct LastRow {
  std::int64_t id = 0;
  std::int64_t end_time = 0;
  std::string app_name;
  std::string window_title;
  std::optional<std::string> site_domain;
  std::int32_t is_idle = 0;
  std::string device_name;
  std::int64_t duration_seconds = 0;
  bool on_probation = false;
};

// The tracker's statements are kept prepared: preparing one compiles every trigger of the table
// into it, which costs more than the write itself.
std::optional<LastRow> read_last_row(Connection& conn) {
  auto query = conn.prepare_cached(kLastRowQuery);
  if (!query || !(*query)->step().value_or(false)) return std::nullopt;
  RowReader r(**query);
  LastRow last{r.i64(0), r.i64(1),  r.text(2), r.text(3),    r.optional_text(4),
               r.i32(5), r.text(6), r.i64(7),  r.i64(8) != 0};
  if (!r.ok()) return std::nullopt;
  return last;
}

bool joins_last_row(const LastRow& last, const ActivityInterval& record) {
  const std::int64_t gap = saturating_sub(record.start_time, last.end_time);
  return !last.on_probation && gap <= kMergeGapMs && gap >= -kMergeGapMs &&
         (last.device_name.empty() || last.device_name == record.device_name) &&
         last.app_name == record.app_name && last.is_idle == (record.is_idle ? 1 : 0) &&
         (!tracker::parser::is_browser_app_name(record.app_name) ||
          same_site_domain(last.site_domain, record.site_domain));
}

// Tells the log how a write went; a write that found no row is not a failure of the store.
template <typename T>
void note_outcome(WriteFailureLog* failures, const Result<T>& outcome) {
  if (failures == nullptr) return;
  if (outcome) {
    failures->succeeded();
  } else {
    failures->failed(outcome.error());
  }
}

// The merged row's id; none when the row is gone (the merge changed nothing).
Result<std::optional<std::int64_t>> merge_into(Connection& conn, std::int64_t row_id,
                                               const ActivityInterval& record) {
  auto update = conn.prepare_cached(kMergeUpdate);
  if (!update) return fail(std::move(update.error()));
  (*update)->bind(1, record.end_time).bind(2, record.duration_seconds);
  (*update)->bind(3, record.end_reason).bind(4, row_id);
  if (auto ran = (*update)->run(); !ran) return fail(std::move(ran.error()));
  if (conn.changes() == 0) return std::nullopt;
  return row_id;
}

Result<std::optional<std::int64_t>> insert(Connection& conn, const ActivityInterval& r) {
  auto statement = conn.prepare_cached(kInsertNewRow);
  if (!statement) return fail(std::move(statement.error()));
  bind_new_row(**statement, r);
  if (auto ran = (*statement)->run(); !ran) return fail(std::move(ran.error()));
  return conn.last_insert_rowid();
}

// What an update gives the stored row: its end and its seconds in all.
struct Growth {
  std::int64_t row_id = 0;
  std::int64_t end_time = 0;
  std::int64_t duration_seconds = 0;
};

// Runs an update of the stored row; true when it succeeded and changed a row. A failure goes to
// `failures`. A row that grows is noted for the undo of an import that extended it further.
template <typename Bind>
bool update_row(Guarded<Connection>& cell, WriteFailureLog* failures, std::string_view sql,
                std::optional<Growth> growth, Bind bind) {
  auto conn = cell.lock();
  Result<void> ran;
  if (auto statement = conn->prepare_cached(sql)) {
    bind(**statement);
    ran = (*statement)->run();
  } else {
    ran = fail(std::move(statement.error()));
  }
  const bool changed = ran.has_value() && conn->changes() > 0;
  if (changed && growth) {
    ran = note_growth_outside_imports(*conn, growth->row_id, growth->end_time,
                                      growth->duration_seconds);
  }
  note_outcome(failures, ran);
  return changed;
}

// Whole seconds from the interval's start to `end`; 0 when `end` lies before it.
std::int64_t whole_seconds(std::int64_t start, std::int64_t end) {
  return std::max<std::int64_t>(saturating_sub(end, start) / 1000, 0);
}

// Copies the open interval and the checkpoint state; takes `current_interval`, then `checkpoint`.
std::optional<std::pair<ActivityInterval, CheckpointState>> snapshot_open(Database& db) {
  auto current = db.current_interval->lock();
  auto checkpoint = db.checkpoint->lock();
  if (!*current) return std::nullopt;
  return std::pair{**current, *checkpoint};
}

// Where an interval was stored: its row, and what the row counted before the interval joined it.
struct StoredAt {
  std::int64_t row_id = 0;
  std::int64_t base_seconds = 0;
};

std::optional<StoredAt> store_interval(Guarded<Connection>& cell, const ActivityInterval& interval,
                                       WriteFailureLog* failures) {
  auto conn = cell.lock();
  const auto last = read_last_row(*conn);
  const bool joins = last && joins_last_row(*last, interval);
  auto stored = joins ? merge_into(*conn, last->id, interval) : insert(*conn, interval);
  note_outcome(failures, stored);
  if (!stored || !*stored) return std::nullopt;
  return StoredAt{**stored, joins ? last->duration_seconds : 0};
}

// Stores the open interval's progress as a new (or merged) record and remembers its row.
void checkpoint_anew(Database& db, ActivityInterval copy, const ClockReadings& now,
                     std::int64_t secs) {
  copy.end_time = now.wall_ms;
  copy.duration_seconds = secs;
  const auto stored = store_interval(*db.conn, copy, db.write_failures.get());
  if (!stored) return;
  *db.checkpoint->lock() =
      CheckpointState{true, stored->row_id, secs, now.monotonic_ms, stored->base_seconds};
}

}  // namespace

bool same_site_domain(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return text::equals_ascii_ignore_case(*a, *b);
}

bool is_paused(Database& db) { return *db.paused->lock(); }

std::optional<std::int64_t> insert_or_merge_interval(Guarded<Connection>& cell,
                                                     const ActivityInterval& interval,
                                                     WriteFailureLog* failures) {
  const auto stored = store_interval(cell, interval, failures);
  if (!stored) return std::nullopt;
  return stored->row_id;
}

void finalize_current_interval(Database& db, std::int64_t now_ms,
                               std::optional<std::string_view> reason) {
  const ClockReadings clock = db.clock->read();
  const std::int64_t earlier_by = saturating_sub(clock.wall_ms, now_ms);
  finalize_current_interval(db, CloseTime{now_ms, saturating_sub(clock.monotonic_ms, earlier_by)},
                            reason);
}

void finalize_current_interval(Database& db, CloseTime at, std::optional<std::string_view> reason) {
  std::optional<ActivityInterval> open;
  CheckpointState state;
  {
    auto current = db.current_interval->lock();
    auto checkpoint = db.checkpoint->lock();
    open = std::exchange(*current, std::nullopt);
    state = std::exchange(*checkpoint, CheckpointState{});
  }
  if (!open) return;
  const std::int64_t end = std::max(at.wall_ms, open->start_time);
  const std::int64_t secs = whole_seconds(open->start_time, end);
  if (reason) open->end_reason = *reason;

  if (state.stored) {
    const bool takes_back = at.monotonic_ms < state.flushed_monotonic_ms;
    const std::int64_t change = saturating_sub(secs, state.flushed_seconds);
    const std::int64_t total =
        saturating_add(state.row_base_seconds, std::max(secs, state.flushed_seconds));
    const auto growth =
        takes_back ? std::nullopt : std::optional<Growth>(Growth{state.row_id, end, total});
    const bool closed =
        update_row(*db.conn, db.write_failures.get(),
                   takes_back ? kTakeBackCloseUpdate : kCloseUpdate, growth, [&](Statement& s) {
                     s.bind(1, end).bind(2, takes_back ? change : total);
                     s.bind(3, open->end_reason).bind(4, state.row_id);
                   });
    if (closed) return;
  }
  if (saturating_sub(end, open->start_time) < kShortestStoredMs) return;
  open->end_time = end;
  open->duration_seconds = secs;
  (void)insert_or_merge_interval(*db.conn, *open, db.write_failures.get());
}

void undo_current_interval(Database& db, CloseTime at_start) {
  CheckpointState state;
  {
    auto current = db.current_interval->lock();
    auto checkpoint = db.checkpoint->lock();
    if (!*current) return;
    state = *checkpoint;
    if (state.stored && state.row_base_seconds == 0) {
      *current = std::nullopt;
      *checkpoint = CheckpointState{};
    }
  }
  if (!state.stored || state.row_base_seconds != 0) {
    return finalize_current_interval(db, at_start, std::nullopt);
  }
  auto conn = db.conn->lock();
  note_outcome(db.write_failures.get(), run_statement(*conn, kDeleteRow, state.row_id));
}

void checkpoint_pass(Database& db) {
  std::lock_guard events(*db.event_lock);
  const ClockReadings now = follow_clock_at_checkpoint(db).readings;
  if (is_paused(db)) return;
  write_progress(db, now);
}

void write_progress(Database& db, const ClockReadings& now) {
  auto snapshot = snapshot_open(db);
  if (!snapshot) return;
  auto& [copy, state] = *snapshot;
  if (saturating_sub(now.wall_ms, copy.start_time) < kShortestStoredMs) return;
  const std::int64_t secs = whole_seconds(copy.start_time, now.wall_ms);
  if (!state.stored) return checkpoint_anew(db, std::move(copy), now, secs);

  const std::int64_t delta = std::max<std::int64_t>(saturating_sub(secs, state.flushed_seconds), 0);
  if (delta == 0) return;
  const std::int64_t total = saturating_add(state.row_base_seconds, secs);
  const bool updated = update_row(*db.conn, db.write_failures.get(), kCheckpointUpdate,
                                  Growth{state.row_id, now.wall_ms, total}, [&](Statement& s) {
                                    s.bind(1, now.wall_ms).bind(2, total).bind(3, state.row_id);
                                  });
  if (!updated) return checkpoint_anew(db, std::move(copy), now, secs);
  auto checkpoint = db.checkpoint->lock();
  checkpoint->flushed_seconds = saturating_add(checkpoint->flushed_seconds, delta);
  checkpoint->flushed_monotonic_ms = now.monotonic_ms;
}

void checkpoint_loop(Database db) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::seconds(kCheckpointPeriodSeconds));
    checkpoint_pass(db);
  }
}

}  // namespace quorlane::db
