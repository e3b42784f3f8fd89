#pragma once
// A second connection to the store for reads that may walk many rows (reports over ranges, the
// timeline, the CSV export), so that neither the window's thread nor the tracker's writes wait
// for them. The connection is read-only; in WAL mode it reads a snapshot while the writer goes
// on. Its handle holds copies of the writer's open interval, pause and checkpoint, and a clock
// standing still, all taken at the moment its snapshot begins: a read sees the rows, the bound it
// seeks by and the live open interval of one moment, never a checkpoint, event or clear halfway.
// Its `event_lock` is its own, since nothing writes those copies.
// Thread: one thread at a time uses a reader. Locks: to begin a read, the writer's `event_lock`,
// then `conn` of the reader and inside it `conn` of the writer (only a reader takes two
// connections, always in this order), released before the writer's small cells are copied one
// at a time; then whatever the read takes.
#include <memory>

#include "common/clock.hpp"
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
  // window queries seek as they do on the writer), and the open interval, pause, checkpoint and
  // clock of the same moment. A transaction that cannot begin leaves each statement its own
  // snapshot, and the plain access path. While the writer is behind other programs' notes, whose
  // days only its own connection reads from their rows (see db/intervals/written_days.hpp), `read`
  // runs with the writer's handle instead.
  // REQUIRES: neither `conn` nor the writer's `event_lock` held by the caller.
  template <typename Read>
  auto read(Read&& read) {
    if (writer_behind()) return read(writer_);
    const bool begun = begin();
    auto result = read(view_);
    if (begun) end();
    return result;
  }

 private:
  StoreReader(Database writer, Database view)
      : writer_(std::move(writer)), view_(std::move(view)) {}
  bool writer_behind();
  bool begin();
  bool begin_snapshot();
  void copy_live_cells();
  void end();

  Database writer_;
  Database view_;
  // The view's clock, standing at the moment the present read began.
  std::unique_ptr<FixedClock> moment_clock_;
};

}  // namespace quorlane::db
