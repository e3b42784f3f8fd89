#pragma once
// While a long write runs as many short transactions (a backup import), the write-ahead log is
// copied back into the database file by a private connection, outside the `conn` lock. Otherwise
// the commit that fills the log copies it and syncs both files itself, and every thread waiting
// for the lock waits for that as well. The copies run on a thread of their own, beside the next
// transactions of the long write.
// Thread: the owner's. Locks: as each call says.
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
  ~CheckpointsAside();

  // Has the log copied into the file when the last commit on `conn` left it as long as an
  // automatic checkpoint would; as far as no reader still needs it, and nothing when another
  // checkpoint runs. Returns at once: the copy runs on the private connection's thread, beside
  // the long write's next transaction.
  void checkpoint();

  // Called before each transaction of the long write: when the log has grown a few automatic
  // checkpoints long, waits for the copy `checkpoint` asked for. Only a transaction that begins
  // after a copy of the whole log writes the log from its beginning again; a copy beside a
  // transaction never is whole, and the log would grow for as long as the write goes on.
  // REQUIRES: `conn` not locked by the caller.
  void keep_log_short();

  // Copies what it can of the log into the file, then syncs the file through the private
  // connection, for the end of the long write. A checkpoint syncs the file only when it copies
  // the whole log, which a commit on `conn` beside it prevents; the next checkpoint on `conn`
  // would then sync all the long write left unsynced, for a good part of a second, holding the
  // `conn` lock. Waits for a copy under way. REQUIRES: `conn` not locked by the caller.
  void settle();

  // Gives `conn` its automatic checkpoints back and closes the private connection.
  // REQUIRES: the caller holds the `conn` lock.
  void end(Connection& conn);

 private:
  static int note_commit(void* self, sqlite3* handle, const char* schema, int frames);
  void copy_when_asked();
  void stop_copying();
  // One copy at a time: the private connection's thread's, or the owner's while that one waits.
  void copy_log();
  void sync_file();

  sqlite3* private_ = nullptr;
  // Frames in the log after the last commit on `conn`.
  std::atomic<int> frames_ = 0;
  // Frames of the log in the file after the last copy.
  std::atomic<int> copied_frames_ = 0;
  std::mutex asked_mutex_;
  std::condition_variable asked_;
  std::condition_variable copied_;
  bool copy_asked_ = false;  // guarded by asked_mutex_
  bool copying_ = false;     // guarded by asked_mutex_
  bool stopping_ = false;    // guarded by asked_mutex_
  std::thread copier_;
};

}  // namespace quorlane::db
