#pragma once
// Where the database file lives and how the program opens it: once, at start-up, before any
// worker thread exists. The file is "Quorlane/quorlane.db" under the local application-data
// folder (the roaming one when the local one is unknown); its folder is made with mode 0700 and a
// new file with mode 0600, since it holds the user's activity and tokens.
// Thread: the start-up thread; nothing else holds the handle yet. Locks: `conn` of the new handle.
#include <filesystem>

#include "common/clock.hpp"
#include "common/result.hpp"
#include "db/database.hpp"
#include "platform/known_folders.hpp"

namespace quorlane::db {

// The full path of the database file, or "Could not determine local app data directory" when
// neither folder is known. Creates nothing.
[[nodiscard]] Result<std::filesystem::path> database_path(const platform::KnownFolders& folders);

// Opens (creating when missing) the database file with its folder, sets the busy timeout,
// creates the schema, then brings older layouts up to date, catches up with what other programs
// wrote (see db/intervals/written_days.hpp) and brings older data up to date
// (run_startup_migrations; its failures never fail the open). While another program holds the
// write lock, no step waits for it: the data fixes are left for the next open and the catch-up
// for the warm-up thread. The handle reads time from
// `clock`, which must outlive it. Errors, as text: the path's; the operating system's when the
// folder cannot be made; a path that is not UTF-8 or holds a NUL; SQLite's for the open (with ": "
// and the path when the file cannot be opened), the busy timeout and the schema (for example "file
// is not a database"). On error no handle survives, and a database file this call created is
// removed again.
[[nodiscard]] Result<Database> open_database(const platform::KnownFolders& folders,
                                             const Clock& clock);

}  // namespace quorlane::db
