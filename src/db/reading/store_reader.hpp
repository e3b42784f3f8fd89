#pragma once
// A second connection to the store for reads that may walk many rows (reports over ranges, the
// timeline, the CSV export), so that neither the window's thread nor the tracker's writes wait
// for them. The connection is read-only; in WAL mode it reads a snapshot while the writer goes
// on. Its handle shares every cell of the writer's handle (the open interval, the pause, the
// checkpoint) except `conn`, so reports that add the open interval read it as before.
// Thread: one thread at a time uses a reader. Locks: `conn` of the writer and of the reader, each
// alone and briefly (never one inside the other), then whatever the read takes.
#include "common/result.hpp"
#include "db/database.hpp"

namespace quorlane::db {

class StoreReader {
 public:
  // Opens a read-only connection to the file of `writer`'s connection. The error is SQLite's
  // message, or "the store has no file to read" for a database in memory.
  // REQUIRES: `conn` of `writer` not held by the caller.
  [[nodiscard]] static Result<StoreReader> open(const Database& writer);

  // True when this reader was opened on `writer`'s connection.
  [[nodiscard]] bool reads(const Database& writer) const { return writer_.conn == writer.conn; }

  // Runs `read` with the reader's handle inside one read transaction, which sees the rows as
  // they stood when it began, with the bound on row spans that the writer knew by then (so that
  // window queries seek as they do on the writer). A transaction that cannot begin leaves each
  // statement its own snapshot, and the plain access path.
  // REQUIRES: neither `conn` held by the caller.
  template <typename Read>
  auto read(Read&& read) {
    const bool begun = begin();
    auto result = read(view_);
    if (begun) end();
    return result;
  }

 private:
  StoreReader(Database writer, Database view)
      : writer_(std::move(writer)), view_(std::move(view)) {}
  bool begin();
  void end();

  Database writer_;
  Database view_;
};

}  // namespace quorlane::db
