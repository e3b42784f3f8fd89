#include "db/sqlite/checkpoints_aside.hpp"

#include <string>

namespace quorlane::db {
namespace {

// SQLite's own threshold for its automatic checkpoints, which the program keeps.
constexpr int kAutomaticFrames = 1000;
// A log this long is copied whole before the long write goes on: a few of its transactions, so
// that most copies run beside them and only one in a few is waited for.
constexpr int kLongLogFrames = 4 * kAutomaticFrames;
// Copies of what commits beside the awaited copy left, before the long write goes on regardless.
constexpr int kTailCopies = 3;

// The VFS `handle` reads its main database through (a test may wrap the default one).
const char* vfs_name(sqlite3* handle) {
  sqlite3_vfs* vfs = nullptr;
  const int rc =
      sqlite3_file_control(handle, "main", SQLITE_FCNTL_VFS_POINTER, static_cast<void*>(&vfs));
  return rc == SQLITE_OK && vfs != nullptr ? vfs->zName : nullptr;
}

}  // namespace

CheckpointsAside::CheckpointsAside(Connection& conn) {
  const std::string path = conn.file_path().string();
  if (path.empty()) return;
  const bool opened =
      sqlite3_open_v2(path.c_str(), &private_, SQLITE_OPEN_READWRITE, vfs_name(conn.handle())) ==
          SQLITE_OK &&
      // A checkpoint finds the log only once the connection has read the file.
      sqlite3_exec(private_, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!opened) {
    sqlite3_close_v2(private_);
    private_ = nullptr;
    return;
  }
  // Replaces the automatic checkpoints, which SQLite runs from the same hook.
  sqlite3_wal_hook(conn.handle(), &CheckpointsAside::note_commit, this);
  copier_ = std::thread([this] { copy_when_asked(); });
}

CheckpointsAside::~CheckpointsAside() {
  stop_copying();
  sqlite3_close_v2(private_);
}

void CheckpointsAside::checkpoint() {
  if (private_ == nullptr || frames_.load() < kAutomaticFrames) return;
  {
    const std::scoped_lock lock(asked_mutex_);
    copy_asked_ = true;
  }
  asked_.notify_one();
}

void CheckpointsAside::keep_log_short() {
  if (private_ == nullptr || frames_.load() < kLongLogFrames) return;
  {
    std::unique_lock lock(asked_mutex_);
    copied_.wait(lock, [this] { return !copy_asked_ && !copying_; });
  }
  // A commit beside that copy (the tracker's) left a few frames, copied in a moment.
  for (int copies = 0; copies < kTailCopies && copied_frames_.load() < frames_.load(); ++copies) {
    copy_log();
  }
}

void CheckpointsAside::copy_log() {
  int log_frames = 0;
  int copied_frames = 0;
  const int rc = sqlite3_wal_checkpoint_v2(private_, "main", SQLITE_CHECKPOINT_PASSIVE, &log_frames,
                                           &copied_frames);
  copied_frames_.store(rc == SQLITE_OK ? copied_frames : 0);
}

void CheckpointsAside::copy_when_asked() {
  std::unique_lock lock(asked_mutex_);
  for (;;) {
    asked_.wait(lock, [this] { return copy_asked_ || stopping_; });
    if (stopping_) break;
    copy_asked_ = false;
    copying_ = true;
    lock.unlock();
    copy_log();
    // A copy that is not whole leaves the file unsynced: synced here, beside the long write, the
    // copied pages do not wait for the sync of the whole copy, which the long write waits for.
    sync_file();
    lock.lock();
    copying_ = false;
    copied_.notify_all();
  }
  // A copy asked but not begun is not made: no one waits for it.
  copy_asked_ = false;
  copied_.notify_all();
}

void CheckpointsAside::stop_copying() {
  {
    const std::scoped_lock lock(asked_mutex_);
    stopping_ = true;
  }
  asked_.notify_one();
  if (copier_.joinable()) copier_.join();
}

void CheckpointsAside::settle() {
  if (private_ == nullptr) return;
  stop_copying();
  copy_log();
  sync_file();
}

void CheckpointsAside::sync_file() {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(private_, "main", SQLITE_FCNTL_FILE_POINTER,
                           static_cast<void*>(&file)) == SQLITE_OK &&
      file != nullptr && file->pMethods != nullptr) {
    (void)file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
  }
}

void CheckpointsAside::end(Connection& conn) {
  if (private_ == nullptr) return;
  stop_copying();
  sqlite3_wal_autocheckpoint(conn.handle(), kAutomaticFrames);
  sqlite3_close_v2(private_);
  private_ = nullptr;
}

int CheckpointsAside::note_commit(void* self, sqlite3* /*handle*/, const char* /*schema*/,
                                  int frames) {
  static_cast<CheckpointsAside*>(self)->frames_.store(frames);
  return SQLITE_OK;
}

}  // namespace quorlane::db
