#include "db/schema/open_database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "common/text.hpp"
#include "db/daily/cached_day_triggers.hpp"
#include "db/intervals/import_journal.hpp"
#include "db/intervals/row_span.hpp"
#include "db/intervals/written_days.hpp"
#include "db/schema/migrations.hpp"
#include "db/schema/schema.hpp"
#include "tracker/device_name.hpp"

namespace quorlane::db {
namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                           SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;

std::string os_error_text(int error) { return std::generic_category().message(error); }

// Creates `folder` and each missing ancestor with mode 0700; existing folders are fine.
Result<void> create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const auto& part : folder) {
    prefix /= part;
    if (mkdir(prefix.c_str(), 0700) == 0) continue;
    const int error = errno;
    if (error != EEXIST) return fail(os_error_text(error));
    std::error_code ec;
    if (!std::filesystem::is_directory(prefix, ec)) return fail(os_error_text(ENOTDIR));
  }
  return {};
}

Result<void> check_path_text(const std::string& path) {
  if (path.find('\0') != std::string::npos) return fail("Database path contains a NUL character");
  if (!text::is_valid_utf8(path)) return fail("Database path is not valid UTF-8");
  return {};
}

// Makes a missing file with mode 0600 before SQLite opens it (SQLite would use 0644, and gives
// its -wal and -shm files the mode of the main file). True when this call made the file.
bool create_private_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

Result<Connection> open_connection(const std::string& path) {
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &handle, kOpenFlags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle);
    if ((rc & 0xff) == SQLITE_CANTOPEN) message += ": " + path;
    return fail(std::move(message));
  }
  Connection conn(handle);
  if (sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) {
    return fail(sqlite3_errmsg(handle));
  }
  return conn;
}

// True when the file's write lock can be had at once; nothing is written.
bool write_lock_free(Connection& conn) {
  const NoBusyWait no_wait(conn);
  if (!conn.exec_batch("BEGIN IMMEDIATE")) return false;
  (void)conn.exec_batch("ROLLBACK");
  return true;
}

// The steps of the start, with the write lock free or not: while another program holds it, every
// write of the start fails at once instead of after the busy timeout, and the one-off fixes and
// undos are left for the next start; what other programs wrote is caught up with as soon as the
// lock is free (see db/daily/cache_warmup.hpp).
Result<void> prepare(Database& db, bool lock_free) {
  // Without them an undo can miss what was written since: the open fails rather than risk it.
  if (auto journal = track_import_journal(*db.conn->lock()); !journal) {
    return fail(journal.error());
  }
  upgrade_schema(db, tracker::device_name());
  // Without it an import still finds the stored rows, only slower.
  (void)create_import_key_index(*db.conn->lock());
  // Without it this program's own writes are noted, and their days built again at the next start.
  (void)leave_no_own_notes(*db.conn->lock());
  // Before the row spans take up the file's mark: what every other writer wrote since the last
  // start, in the schema as it stands now.
  const bool caught_up = lock_free && catch_up_with_written_days(*db.conn->lock());
  // Without the triggers readers keep the plain access path: slower, never wrong.
  (void)track_row_spans(*db.conn->lock());
  // Without them a row changed after its day was cached leaves that day's figures as they were.
  (void)track_cached_day_changes(*db.conn->lock());
  // Without it the noted days are read as they were cached until the catch-up.
  if (!caught_up) (void)fall_behind_written_days(*db.conn->lock());
  if (!lock_free) return {};
  run_startup_migrations(db);
  // A failure leaves the rows on probation (never uploaded) for the next open to undo.
  (void)undo_unfinished_imports(*db.conn);
  return {};
}

Result<Database> open_and_prepare(const std::filesystem::path& path, const Clock& clock) {
  auto conn = open_connection(path.string());
  if (!conn) return fail(conn.error());
  Database db = make_database(std::move(*conn), clock);
  db.write_failures->set_file(path.parent_path() / kWriteFailureLogName);
  if (auto schema = create_schema(*db.conn->lock()); !schema) return fail(schema.error());
  db.clears->store(clears_so_far(*db.conn->lock()).value_or(0));
  const bool lock_free = write_lock_free(*db.conn->lock());
  std::optional<NoBusyWait> no_wait;
  if (!lock_free) no_wait.emplace(*db.conn->lock());
  if (auto prepared = prepare(db, lock_free); !prepared) return fail(prepared.error());
  return db;
}

}  // namespace

Result<std::filesystem::path> database_path(const platform::KnownFolders& folders) {
  auto base = folders.local_app_data();
  if (!base) base = folders.roaming_app_data();
  if (!base) return fail("Could not determine local app data directory");
  return *base / "Quorlane" / "quorlane.db";
}

Result<Database> open_database(const platform::KnownFolders& folders, const Clock& clock) {
  auto path = database_path(folders);
  if (!path) return fail(path.error());
  if (path->has_parent_path()) {
    if (auto made = create_private_folders(path->parent_path()); !made) return fail(made.error());
  }
  const std::string path_text = path->string();
  if (auto checked = check_path_text(path_text); !checked) return fail(checked.error());

  const bool created = create_private_file(path_text);
  auto db = open_and_prepare(*path, clock);
  if (!db && created) ::unlink(path_text.c_str());
  return db;
}

}  // namespace quorlane::db
