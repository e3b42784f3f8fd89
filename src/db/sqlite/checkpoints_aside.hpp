#pragma once
// While a long write runs as many short transactions (a backup import), the write-ahead log is
// copied back into the database file by a private connection, outside the `conn` lock. Otherwise
// the commit that fills the log copies it and syncs both files itself, and every thread waiting
// for the lock waits for that as well. The copy runs on a thread of its own, beside the next
// transaction, and at most one runs at a time, so the log stays about two transactions long.
// Thread: the owner's, and the copying thread it starts. Locks: as each call says.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sqlite3.h>

#include "db/sqlite/connection.hpp"

namespace quorlane::db {

class CheckpointsAside {
 public:
  // Opens the private connection to the same file, through the same VFS, and takes the automatic
  // checkpoints off `conn`. Does nothing for a database without a file, or when the private
  // connection cannot be opened: the automatic checkpoints then stay.
  // REQUIRES: the caller holds the `conn` lock.
  explicit CheckpointsAside(Connection& conn);
  CheckpointsAside(const CheckpointsAside&) = delete;
  CheckpointsAside& operator=(const CheckpointsAside&) = delete;
  // REQUIRES: `end` was called.
  ~CheckpointsAside();

  // When the last commit on `conn` left the log as long as an automatic checkpoint would, waits
  // for the copy started before to end, then starts copying the log into the file, as far as no
  // reader still needs it (nothing when another checkpoint runs), and returns.
  // REQUIRES: `conn` not locked by the caller.
  void checkpoint();

  // Waits for the copy that runs, gives `conn` its automatic checkpoints back and closes the
  // private connection. REQUIRES: the caller holds the `conn` lock.
  void end(Connection& conn);

 private:
  static int note_commit(void* self, sqlite3* handle, const char* schema, int frames);
  void copy_when_due();
  void stop_copying();

  sqlite3* private_ = nullptr;
  // Frames in the log after the last commit on `conn`.
  std::atomic<int> frames_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool due_ = false;     // a copy is asked for or runs
  bool ending_ = false;  // the copying thread ends once no copy is due
  std::thread copier_;
};

}  // namespace quorlane::db
