#pragma once
// A SQLite file layer for anomaly tests: it forwards every call to the default layer, except that
// on command the Nth write or sync from now fails as a full disk, an I/O error or a read-only
// medium would, or the Nth read as a failing device would, once or from then on. While an instance
// lives it is SQLite's default layer, so every connection opened meanwhile (the program's own open
// included) goes through it; connections opened before keep the layer they had. Thread: the
// switches are atomic and may be flipped from the test thread at any time. At most one instance at
// a time.
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <string_view>
#include <utility>

namespace quorlane::testing {

class FaultyVfs {
 public:
  // How a failing call fails, as the disk would make it fail.
  enum class Fault {
    kDiskFull,  // SQLITE_FULL
    kIoError,   // SQLITE_IOERR_WRITE (SQLITE_IOERR_FSYNC for a sync)
    kReadOnly,  // SQLITE_READONLY; creating a file fails too
  };

  FaultyVfs();
  ~FaultyVfs();
  FaultyVfs(const FaultyVfs&) = delete;
  FaultyVfs& operator=(const FaultyVfs&) = delete;

  // The `n`th write, truncate or sync from now (1: the next one) fails with `fault`; with
  // `persistent` every later one fails too, as on a disk that stays full, until heal().
  void fail_nth_write(int n, Fault fault, bool persistent = false);
  // Every write, truncate and sync fails with `fault` from now on, and with kReadOnly no new file
  // can be made, as in a folder the process may not write.
  void fail_from_now(Fault fault);
  // The `n`th file read from now (1: the next one) fails with SQLITE_IOERR_READ; with `persistent`
  // every later one fails too, until heal().
  void fail_nth_read(int n, bool persistent = false);
  // Every call succeeds again.
  void heal();
  // Whether a call has failed since the last fail_nth_write() or fail_nth_read().
  [[nodiscard]] bool fault_hit() const { return hit_.load(); }

  // A write (`bytes` long) or a sync (`bytes` 0) that reached a main database file through the
  // file handle `file` of one connection.
  struct MainFileCall {
    sqlite3_file* file = nullptr;
    bool sync = false;
    int bytes = 0;
  };
  // `watch` sees every write and sync of a main database file (not of its log or journals), on
  // the thread that makes it, before it is made; nothing is watched once it is empty. Set it
  // while no connection writes.
  void watch_main_files(std::function<void(const MainFileCall&)> watch) {
    watch_ = std::move(watch);
  }
  // For the layer's functions.
  void seen(const MainFileCall& call) const {
    if (watch_) watch_(call);
  }

  // For the layer's own functions: the fault the next write-like call gets, or none (SQLITE_OK).
  int next_write_result(bool is_sync);
  // For the layer's read: SQLITE_IOERR_READ when this read is to fail, else SQLITE_OK.
  int next_read_result();
  [[nodiscard]] bool refuses_new_files() const;
  [[nodiscard]] sqlite3_vfs* base() const { return base_; }

 private:
  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  std::atomic<int> countdown_{0};
  std::atomic<bool> persistent_{false};
  std::atomic<bool> failing_{false};
  std::atomic<bool> hit_{false};
  std::atomic<Fault> fault_{Fault::kDiskFull};
  std::atomic<int> read_countdown_{0};
  std::atomic<bool> read_persistent_{false};
  std::atomic<bool> reads_failing_{false};
  std::function<void(const MainFileCall&)> watch_;
};

// A short name of a fault for test messages.
[[nodiscard]] std::string_view fault_name(FaultyVfs::Fault fault);

}  // namespace quorlane::testing
