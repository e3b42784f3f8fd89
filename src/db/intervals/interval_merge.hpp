#pragma once
// Merging intervals from outside (a backup file) into the store: an interval with the start,
// process and device of a stored row is that row, grown or not since; every other one becomes a
// new row with a new id, waiting for the enterprise upload. The per-day caches of the local dates
// that gained or changed rows are cleared with each batch and rebuilt at the end, so that reports
// of past days include the merged rows. Nothing is ever shortened or deleted, and a merge that
// does not end well leaves the store as it was (see db/intervals/import_journal.hpp).
// Thread: one merge per thread. Locks: takes the `conn` lock itself, once per batch, so that the
// tracker's writes and the page's reads wait at most one batch.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.hpp"
#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/intervals/activity_interval.hpp"
#include "db/intervals/import_journal.hpp"
#include "db/sqlite/checkpoints_aside.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

struct MergeCounts {
  std::uint64_t imported = 0;            // rows added
  std::uint64_t extended = 0;            // stored rows given a later end
  std::uint64_t skipped_duplicates = 0;  // intervals found already stored
  std::uint64_t days_cleared = 0;        // distinct local dates whose cache rows were cleared
};

// One merge, fed an interval at a time. An interval is the row (stored before, or added earlier by
// this merge) with the same start_time, process_name and device_name, texts compared exactly; a
// stored row without a device name counts as this computer's, as it reads back. Where several
// rows match, the one ending last stands for them; the rows of another import under way are not
// stored yet. An interval that ends later than its row extends it (end and end reason from the
// interval, the larger of the two durations, `sync_status` 0, so that the enterprise upload sends
// it again); one that ends no later is a duplicate. That is how the
// interval that was open when a backup was made comes back: the store's row has grown since, or
// the file's has. Each lookup is one index seek, however many rows share the start. Added rows
// get `sync_status` 0 and ignore the interval's id. Rows are written in batches of at most
// `batch_rows`, of kBatchBytes and of `batch_time`, each in one transaction with the clearing of
// the cached days (by local start date, when within the calendar the program writes) it touches,
// and each followed by a hand-off to the threads that waited for the lock meanwhile, which take it
// before the merge's next step; the log is copied into the database file outside the lock (see
// db/sqlite/checkpoints_aside.hpp). Until `finish` succeeds the rows stay on probation; a merge
// dropped unfinished, or one whose write failed, is undone. A merge accepted before a clear of the
// data (under way or not yet begun) stops with `kImportCleared` and touches nothing written after
// the clear.
// REQUIRES: `conn` not locked by the caller during any call.
class IntervalMerge {
 public:
  // Intervals written at most per transaction: each batch commits, checkpoints and pauses, so
  // few large batches cost less than many small ones; `kBatchTime` bounds the wait they cause.
  static constexpr std::size_t kBatchRows = 8000;
  // A batch is written once its intervals hold this much memory, even with fewer rows: long texts
  // would otherwise keep up to `kBatchRows` of them waiting. Ordinary rows reach the count first.
  static constexpr std::size_t kBatchBytes = std::size_t{16} << 20U;
  // A batch ends after this long even when it holds fewer rows (but never before its first
  // row): a loaded machine or a large store makes rows slower, and the tracker and the page wait
  // for the whole batch.
  static constexpr std::chrono::milliseconds kBatchTime{100};

  // Reads how often the data were cleared so far (takes the `conn` lock).
  IntervalMerge(Guarded<Connection>& conn, const Clock& clock, std::size_t batch_rows = kBatchRows,
                std::chrono::steady_clock::duration batch_time = kBatchTime);
  // The merge of an import accepted earlier: a clear counted after `ticket` ends it at once.
  IntervalMerge(Guarded<Connection>& conn, const Clock& clock, ImportTicket ticket,
                std::size_t batch_rows = kBatchRows,
                std::chrono::steady_clock::duration batch_time = kBatchTime);
  IntervalMerge(const IntervalMerge&) = delete;
  IntervalMerge& operator=(const IntervalMerge&) = delete;
  ~IntervalMerge();

  // Takes the next interval; writes a batch when one is full. The error is SQLite's text, and the
  // merge is then undone already.
  [[nodiscard]] Result<void> add(ActivityInterval interval);
  // Writes what is left and keeps every added row; then rebuilds the caches of the missing past
  // days a few at a time, each step no longer than a batch (a failure there is not reported: the
  // next start-up retries). The error
  // is SQLite's text, after the whole merge was undone.
  [[nodiscard]] Result<MergeCounts> finish();
  // Deletes every row this merge added, as if it had never run.
  void abandon();

 private:
  [[nodiscard]] Result<void> write_batch();
  [[nodiscard]] Result<void> failed(std::string error);
  void rebuild_caches();
  // Between two transactions of the merge that follow each other at once.
  void copy_log_aside();
  // Syncs the file outside the lock, then gives the connection its checkpoints back.
  void end_checkpoints_aside();

  Guarded<Connection>& conn_;
  const Clock& clock_;
  const std::size_t batch_rows_;
  const std::chrono::steady_clock::duration batch_time_;
  const std::string this_device_;
  std::vector<ActivityInterval> pending_;
  std::size_t pending_bytes_ = 0;  // held_bytes() of `pending_`
  // From the first batch until the merge ends.
  std::optional<CheckpointsAside> checkpoints_aside_;
  // How many times the data were cleared when the merge was accepted (-1 when unread).
  std::int64_t clears_;
  // The merge's run in the journal, once a batch changed rows.
  std::optional<std::int64_t> import_id_;
  std::set<std::string> touched_dates_;
  // The ids each committed batch added, first and last: its entries in the import's journal.
  std::vector<std::pair<std::int64_t, std::int64_t>> added_ids_;
  MergeCounts counts_;
  bool ended_ = false;
};

}  // namespace quorlane::db
