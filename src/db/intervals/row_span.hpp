#pragma once
// The longest stored row span (end_time - start_time over activity_intervals), kept up to date
// as rows are written so that window queries can seek by start time: a window [lo, hi) then
// reads only rows starting at or after lo minus that span, however long the history after it.
// Every write on the connection reports its span through temporary triggers; code that replaces
// or empties the table, or inserts many rows at once, says so through the calls below.
// The bound is also kept in the file, in the one row of row_span_mark: every row up to
// `through_id` spans at most `longest` (an update of such a row on a tracking connection raises
// it in the same statement). An open trusts it when the row `through_id` still starts at
// `through_start`, and then reads only the rows after it (a program that does not know the mark
// adds rows there, or extends the last one), so a start costs no walk over the whole history.
// A program that rewrites older rows' times, or inserts rows under old ids, raises the mark at the
// next start through the notes of the days it wrote (see db/intervals/written_days.hpp).
// Thread: any, under the `conn` lock the caller holds; nothing here takes a lock.
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"
#include "db/sqlite/statement.hpp"

namespace quorlane::db {

// Installs the connection's triggers that report the span of every inserted row and of every
// row whose start_time or end_time changes, then takes up the bound the file's mark vouches
// for: known at once when few rows follow the mark, else left for a walk that reads only those
// rows. Until it succeeds `known_longest_row_span` gives none, so readers keep the plain access
// path. The error is SQLite's message.
// REQUIRES: the caller holds the `conn` lock; the schema exists.
[[nodiscard]] Result<void> track_row_spans(Connection& conn);

// A row with this span (end_time - start_time, in ms) was written. The triggers call this for
// every write on the connection; a writer that stores rows some other way calls it itself.
// REQUIRES: the caller holds the `conn` lock.
void note_row_span_written(Connection& conn, std::int64_t span_ms);

// Marks in the file that no row is left, within the transaction that deletes every row of
// activity_intervals, so that a kill after it cannot leave an older mark. The error is SQLite's
// message. REQUIRES: the caller holds the `conn` lock, inside that transaction.
[[nodiscard]] Result<void> mark_rows_cleared(Connection& conn);

// Every row of activity_intervals was deleted (that transaction committed): the longest span is
// 0 again. REQUIRES: the caller holds the `conn` lock.
void note_rows_cleared(Connection& conn);

// The file's mark no longer vouches for any row (rows changed where no note tells): the bound is
// learned again by a walk over every row. REQUIRES: the caller holds the `conn` lock.
void forget_row_span_mark(Connection& conn);

// An upper bound on every stored row's span, at least 0: from the file's mark, learned by a
// `RowSpanWalk`, or else computed by one walk over the rows after the mark the first time it is
// asked for; then kept up to date by the notes above. None when spans are not tracked on this
// connection or the walk fails. REQUIRES: the caller holds the `conn` lock.
[[nodiscard]] std::optional<std::int64_t> known_longest_row_span(Connection& conn);

// Writes the known bound into the file's mark, through the last row, so that the next open
// reads only the rows written after now. Nothing when the bound is not known; a failed write
// leaves the old mark, which still holds. REQUIRES: the caller holds the `conn` lock.
void mark_row_spans(Connection& conn);

// Many rows inserted within one hold of the `conn` lock, with the insert span trigger set aside
// (it makes every INSERT keep a statement journal): when it ends, the rows after the last id
// before it are noted by one read, and the trigger is back. Updates of older rows meanwhile are
// noted by their own trigger as always. A trigger that cannot be put back leaves the bound
// untracked (readers keep the plain access path). REQUIRES: the caller holds the `conn` lock for
// its whole life.
class BulkRowInsert {
 public:
  explicit BulkRowInsert(Connection& conn);
  BulkRowInsert(const BulkRowInsert&) = delete;
  BulkRowInsert& operator=(const BulkRowInsert&) = delete;
  ~BulkRowInsert();

 private:
  Connection& conn_;
  std::optional<std::int64_t> last_id_before_;
};

// Learns the bound in slices of rows by id, so that no single lock hold walks a large table. The
// lock may be released between steps: spans written meanwhile (behind the walk, or by updates
// of rows already read) are kept by the notes above and joined with the walk's answer when it
// ends, which weighs the spans as one walk over the table would. A bound that becomes known
// meanwhile (asked for, or cleared) ends the walk without changing it. The walk begins after
// the rows the file's mark vouches for.
class RowSpanWalk {
 public:
  // Reads the spans of the next `rows` rows (at least 1); true while rows remain to be read.
  // The step that reaches the end sets the bound. False at once when the bound is known or not
  // tracked. The error is SQLite's message; the bound is left as it was.
  // REQUIRES: the caller holds the `conn` lock.
  [[nodiscard]] Result<bool> step(Connection& conn, std::int64_t rows);

 private:
  void take(const Statement& slice, int column);
  [[nodiscard]] std::int64_t weighed() const;

  std::optional<std::int64_t> next_id_;
  // The largest difference read so far, compared as SQLite compares numbers; of equal values the
  // first read is kept, as SQLite's MAX keeps it.
  std::optional<std::variant<std::int64_t, double>> longest_;
};

}  // namespace quorlane::db
