/*
 * Wraps SQLite's default file layer in a layer whose file calls consult the one live FaultyVfs
 * through the pointer `active`. x_open places the base layer's file right after each FaultyFile
 * and opens it there. The read, write, truncate and sync wrappers first ask next_read_result() or
 * next_write_result() whether to fail. Writes and syncs of a main database file are also reported
 * to seen(), and every other call is forwarded unchanged. The constructor sets `active` and
 * registers the layer as the default; the destructor makes the base layer the default again.
 */
#include "support/faulty_vfs.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace quorlane::testing {
namespace {

constexpr const char* kVfsName = "quorlane-faulty";

// Set by the constructor and cleared by the destructor. Every wrapper reads it, so the layer's
// functions may run only while an instance lives.
FaultyVfs* active = nullptr;

// The layer's file: the base layer's file follows it in the same allocation (szOsFile covers
// both), so the base methods see exactly the object they made.
struct FaultyFile {
  sqlite3_file base;
  // Points just past this struct, at the base layer's file in the same block.
  sqlite3_file* real;
  // True for files opened with SQLITE_OPEN_MAIN_DB; only these are reported to the watch.
  bool main_db;
};

sqlite3_file* real_of(sqlite3_file* file) { return reinterpret_cast<FaultyFile*>(file)->real; }

int x_close(sqlite3_file* file) {
  sqlite3_file* real = real_of(file);
  return real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
}
int x_read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  // The fault check comes before the base call, so a failed read leaves the buffer untouched and
  // never reaches the disk.
  if (const int rc = active->next_read_result(); rc != SQLITE_OK) return rc;
  sqlite3_file* real = real_of(file);
  return real->pMethods->xRead(real, buffer, amount, offset);
}
int x_write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (const int rc = active->next_write_result(false); rc != SQLITE_OK) return rc;
  // Reported only after the fault check passes, so the watch sees just the writes that go on to
  // the base layer, and sees them before they are made.
  if (reinterpret_cast<FaultyFile*>(file)->main_db) active->seen({file, false, amount});
  sqlite3_file* real = real_of(file);
  return real->pMethods->xWrite(real, buffer, amount, offset);
}
int x_truncate(sqlite3_file* file, sqlite3_int64 size) {
  // A truncate counts toward the same countdown as writes and fails with the write error code.
  if (const int rc = active->next_write_result(false); rc != SQLITE_OK) return rc;
  sqlite3_file* real = real_of(file);
  return real->pMethods->xTruncate(real, size);
}
int x_sync(sqlite3_file* file, int flags) {
  // A sync passes true, so kIoError becomes SQLITE_IOERR_FSYNC here.
  if (const int rc = active->next_write_result(true); rc != SQLITE_OK) return rc;
  if (reinterpret_cast<FaultyFile*>(file)->main_db) active->seen({file, true, 0});
  sqlite3_file* real = real_of(file);
  return real->pMethods->xSync(real, flags);
}
int x_file_size(sqlite3_file* file, sqlite3_int64* size) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xFileSize(real, size);
}
int x_lock(sqlite3_file* file, int level) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xLock(real, level);
}
int x_unlock(sqlite3_file* file, int level) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xUnlock(real, level);
}
int x_check_reserved_lock(sqlite3_file* file, int* out) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xCheckReservedLock(real, out);
}
int x_file_control(sqlite3_file* file, int op, void* arg) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xFileControl(real, op, arg);
}
int x_sector_size(sqlite3_file* file) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xSectorSize(real);
}
int x_device_characteristics(sqlite3_file* file) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xDeviceCharacteristics(real);
}
int x_shm_map(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xShmMap(real, page, size, extend, out);
}
int x_shm_lock(sqlite3_file* file, int offset, int n, int flags) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xShmLock(real, offset, n, flags);
}
void x_shm_barrier(sqlite3_file* file) {
  sqlite3_file* real = real_of(file);
  real->pMethods->xShmBarrier(real);
}
int x_shm_unmap(sqlite3_file* file, int delete_flag) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xShmUnmap(real, delete_flag);
}
int x_fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xFetch(real, offset, amount, out);
}
int x_unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  sqlite3_file* real = real_of(file);
  return real->pMethods->xUnfetch(real, offset, page);
}

// Version 3 methods; the shared-memory and fetch calls are forwarded as they are, which the
// base layer (unix, version 3) supports.
const sqlite3_io_methods kMethods = {
    3,
    x_close,
    x_read,
    x_write,
    x_truncate,
    x_sync,
    x_file_size,
    x_lock,
    x_unlock,
    x_check_reserved_lock,
    x_file_control,
    x_sector_size,
    x_device_characteristics,
    x_shm_map,
    x_shm_lock,
    x_shm_barrier,
    x_shm_unmap,
    x_fetch,
    x_unfetch,
};

int x_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* faulty = reinterpret_cast<FaultyFile*>(file);
  // pMethods stays null until the base open succeeds, since SQLite calls xClose after a failed
  // open only when pMethods is set.
  faulty->base.pMethods = nullptr;
  // The base file sits in the same allocation right after the FaultyFile; the szOsFile set in the
  // constructor reserves the room.
  faulty->real = reinterpret_cast<sqlite3_file*>(faulty + 1);
  faulty->main_db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  sqlite3_vfs* base = active->base();
  // While reads of the flags show a kReadOnly failure from now on, an open with CREATE succeeds
  // only for an existing file, and an access error counts as absent. A null name, which SQLite
  // uses for temporary files, is let through.
  if ((flags & SQLITE_OPEN_CREATE) != 0 && active->refuses_new_files() && name != nullptr) {
    int exists = 0;
    if (base->xAccess(base, name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK || exists == 0) {
      return SQLITE_CANTOPEN;
    }
  }
  (void)vfs;
  const int rc = base->xOpen(base, name, faulty->real, flags, out_flags);
  if (rc == SQLITE_OK) faulty->base.pMethods = &kMethods;
  return rc;
}

// The remaining layer calls go straight to the base layer.
int x_delete(sqlite3_vfs*, const char* name, int sync_dir) {
  return active->base()->xDelete(active->base(), name, sync_dir);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return active->base()->xAccess(active->base(), name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return active->base()->xFullPathname(active->base(), name, size, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) {
  return active->base()->xDlOpen(active->base(), name);
}
void x_dl_error(sqlite3_vfs*, int size, char* out) {
  active->base()->xDlError(active->base(), size, out);
}
void (*x_dl_sym(sqlite3_vfs*, void* handle, const char* symbol))() {
  return active->base()->xDlSym(active->base(), handle, symbol);
}
void x_dl_close(sqlite3_vfs*, void* handle) { active->base()->xDlClose(active->base(), handle); }
int x_randomness(sqlite3_vfs*, int size, char* out) {
  return active->base()->xRandomness(active->base(), size, out);
}
int x_sleep(sqlite3_vfs*, int micros) { return active->base()->xSleep(active->base(), micros); }
int x_current_time(sqlite3_vfs*, double* out) {
  return active->base()->xCurrentTime(active->base(), out);
}
int x_get_last_error(sqlite3_vfs*, int size, char* out) {
  return active->base()->xGetLastError(active->base(), size, out);
}
int x_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
  return active->base()->xCurrentTimeInt64(active->base(), out);
}

// Maps the fault to SQLite's code; the final return covers a value outside the three enumerators.
int error_code(FaultyVfs::Fault fault, bool is_sync) {
  switch (fault) {
    case FaultyVfs::Fault::kDiskFull:
      return SQLITE_FULL;
    case FaultyVfs::Fault::kIoError:
      return is_sync ? SQLITE_IOERR_FSYNC : SQLITE_IOERR_WRITE;
    case FaultyVfs::Fault::kReadOnly:
      return SQLITE_READONLY;
  }
  return SQLITE_IOERR;
}

}  // namespace

// base_ is the default layer at construction time. A second live instance, or no default layer,
// aborts the process.
FaultyVfs::FaultyVfs() : base_(sqlite3_vfs_find(nullptr)) {
  if (active != nullptr || base_ == nullptr) std::abort();
  active = this;
  vfs_.iVersion = 2;
  // Adds the base layer's file size so that SQLite allocates both files in one block.
  vfs_.szOsFile = static_cast<int>(sizeof(FaultyFile)) + base_->szOsFile;
  vfs_.mxPathname = base_->mxPathname;
  vfs_.zName = kVfsName;
  vfs_.xOpen = x_open;
  vfs_.xDelete = x_delete;
  vfs_.xAccess = x_access;
  vfs_.xFullPathname = x_full_pathname;
  vfs_.xDlOpen = x_dl_open;
  vfs_.xDlError = x_dl_error;
  vfs_.xDlSym = x_dl_sym;
  vfs_.xDlClose = x_dl_close;
  vfs_.xRandomness = x_randomness;
  vfs_.xSleep = x_sleep;
  vfs_.xCurrentTime = x_current_time;
  vfs_.xGetLastError = x_get_last_error;
  vfs_.xCurrentTimeInt64 = x_current_time_int64;
  // The 1 makes this layer the default, so later opens that name no layer come through it.
  sqlite3_vfs_register(&vfs_, 1);
}

FaultyVfs::~FaultyVfs() {
  sqlite3_vfs_unregister(&vfs_);
  // Re-registering the saved base layer with 1 makes it the default again.
  sqlite3_vfs_register(base_, 1);
  active = nullptr;
}

// Clears hit_ and any running failure from now on, so only the new countdown decides. An n of 0 or
// less never fails.
void FaultyVfs::fail_nth_write(int n, Fault fault, bool persistent) {
  fault_ = fault;
  persistent_ = persistent;
  hit_ = false;
  failing_ = false;
  countdown_ = n;
}

// Sets failing_ directly, so the very next write-like call fails. The countdown is cleared so it
// cannot fire on its own as well.
void FaultyVfs::fail_from_now(Fault fault) {
  fault_ = fault;
  persistent_ = true;
  hit_ = false;
  countdown_ = 0;
  failing_ = true;
}

// Read faults always return SQLITE_IOERR_READ. Clearing hit_ here also clears a hit left by a
// write fault.
void FaultyVfs::fail_nth_read(int n, bool persistent) {
  read_persistent_ = persistent;
  hit_ = false;
  reads_failing_ = false;
  read_countdown_ = n;
}

// hit_ and fault_ are kept, so fault_hit() still reports a failure that happened before healing.
void FaultyVfs::heal() {
  countdown_ = 0;
  failing_ = false;
  persistent_ = false;
  read_countdown_ = 0;
  reads_failing_ = false;
  read_persistent_ = false;
}

// A failure from now on takes precedence; otherwise the countdown decides. After
// fail_nth_write(2), the first call takes it from 2 to 1 and passes. The second sees fetch_sub
// return 1 and fails; when persistent, it sets failing_ so every later call fails too.
int FaultyVfs::next_write_result(bool is_sync) {
  if (failing_.load()) {
    hit_ = true;
    return error_code(fault_.load(), is_sync);
  }
  // Skipping the decrement when the count is already zero or below keeps it from sinking further
  // on every call.
  if (countdown_.load() <= 0) return SQLITE_OK;
  if (countdown_.fetch_sub(1) != 1) return SQLITE_OK;
  hit_ = true;
  if (persistent_.load()) failing_ = true;
  return error_code(fault_.load(), is_sync);
}

// Follows the same countdown as next_write_result(), on separate read counters; only the hit flag
// is shared.
int FaultyVfs::next_read_result() {
  if (reads_failing_.load()) {
    hit_ = true;
    return SQLITE_IOERR_READ;
  }
  if (read_countdown_.load() <= 0) return SQLITE_OK;
  if (read_countdown_.fetch_sub(1) != 1) return SQLITE_OK;
  hit_ = true;
  if (read_persistent_.load()) reads_failing_ = true;
  return SQLITE_IOERR_READ;
}

// True once a kReadOnly fault fails every call, whether set by fail_from_now() or by a persistent
// countdown that has fired; x_open then refuses to create files.
bool FaultyVfs::refuses_new_files() const {
  return failing_.load() && fault_.load() == Fault::kReadOnly;
}

// The final return covers a value outside the three enumerators.
std::string_view fault_name(FaultyVfs::Fault fault) {
  switch (fault) {
    case FaultyVfs::Fault::kDiskFull:
      return "disk full";
    case FaultyVfs::Fault::kIoError:
      return "I/O error";
    case FaultyVfs::Fault::kReadOnly:
      return "read-only";
  }
  return "?";
}

}  // namespace quorlane::testing
