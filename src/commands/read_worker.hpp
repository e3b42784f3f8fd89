#pragma once
// The reading worker: commands that may walk many rows (reports over ranges, the timeline, the
// device list, the CSV export) run here, one after another in the order they came, so that the
// window's thread never waits on a long read; their answers go back through the shell's loop
// like every other answer. Reads of the rows alone use a read-only connection of the worker's
// own, so that the tracker's writes do not wait for them either.
// The thread starts with the first job, is detached and never joined: the worker is a
// process-wide object that is never destroyed.
// Thread: post() from any thread; reader_for() on the worker's thread only. Locks: one mutex
// around the queue, never held while a job runs.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "db/database.hpp"
#include "db/reading/store_reader.hpp"

namespace quorlane::commands {

class ReadWorker {
 public:
  ReadWorker() = default;
  ReadWorker(const ReadWorker&) = delete;
  ReadWorker& operator=(const ReadWorker&) = delete;
  // REQUIRES: never called while a job runs; the program never destroys its worker.
  ~ReadWorker() = default;

  // Queues `job` behind the jobs already posted.
  void post(std::function<void()> job);

  // The worker's reader of `writer`'s file, opened on first use (and again for another store);
  // null when it cannot be opened, and the job then reads through `writer` itself.
  // REQUIRES: called from a job.
  [[nodiscard]] db::StoreReader* reader_for(const db::Database& writer);

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;  // guarded by mutex_
  bool started_ = false;                     // guarded by mutex_
  std::optional<db::StoreReader> reader_;    // the worker's thread only
};

}  // namespace quorlane::commands
