#pragma once
// The references of the benchmarks write through a connection to the program's file that sets
// nothing up: no temporary triggers, no settings, as any other program would open it.
// Thread: the caller's.
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "db/sqlite/connection.hpp"

namespace quorlane::bench {

// Opens `path` for reading and writing; throws when it cannot.
inline db::Connection open_plain_connection(const std::string& path) {
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    throw std::runtime_error("cannot open " + path);
  }
  return db::Connection(handle);
}

}  // namespace quorlane::bench
