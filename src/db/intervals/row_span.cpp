#include "db/intervals/row_span.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <variant>

#include "common/saturating.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

// Its name also tells this program's connections apart (see db/intervals/written_days.hpp).
constexpr std::string_view kNoteFunction = "quorlane_note_row_span";

// Temporary: they live in this connection only, so older programs never run them. An update
// of a row the file's mark vouches for raises the mark in the same statement.
constexpr std::string_view kTriggers = R"sql(
CREATE TEMP TRIGGER IF NOT EXISTS quorlane_row_span_insert
    AFTER INSERT ON main.activity_intervals
    BEGIN SELECT quorlane_note_row_span(NEW.end_time - NEW.start_time); END;
CREATE TEMP TRIGGER IF NOT EXISTS quorlane_row_span_update
    AFTER UPDATE OF start_time, end_time ON main.activity_intervals
    BEGIN
    SELECT quorlane_note_row_span(NEW.end_time - NEW.start_time);
    UPDATE row_span_mark SET longest = NEW.end_time - NEW.start_time
        WHERE id = 1 AND NEW.id <= through_id AND NEW.end_time - NEW.start_time > longest;
    END;
)sql";

// Only the insert trigger makes an INSERT keep a statement journal: a bulk insert sets it aside
// and keeps the update trigger, so that rows it extends still raise the bound and the mark.
constexpr std::string_view kDropInsertTrigger =
    "DROP TRIGGER IF EXISTS temp.quorlane_row_span_insert";

// The mark, when the file still holds the row it was written through; and the last id now.
constexpr std::string_view kReadMark =
    "SELECT m.longest, m.through_id, (SELECT MAX(id) FROM activity_intervals) "
    "FROM row_span_mark AS m WHERE m.id = 1 AND typeof(m.longest) = 'integer' AND "
    "m.longest >= 0 AND typeof(m.through_id) = 'integer' AND (m.through_id = 0 OR EXISTS "
    "(SELECT 1 FROM activity_intervals AS a WHERE a.id = m.through_id AND "
    "a.start_time IS m.through_start))";

constexpr std::string_view kWriteMark =
    "INSERT OR REPLACE INTO row_span_mark (id, longest, through_id, through_start) VALUES (1, ?1, "
    "COALESCE((SELECT MAX(id) FROM activity_intervals), 0), "
    "(SELECT start_time FROM activity_intervals ORDER BY id DESC LIMIT 1))";

constexpr std::string_view kLastId = "SELECT COALESCE(MAX(id), 0) FROM activity_intervals";

// Rows after the mark read at once by an open; more are left to a walk in slices.
constexpr std::int64_t kRowsReadAtOpen = 100'000;

void raise_bound(RowSpanBound& bound, std::int64_t span_ms) {
  if (bound.longest) {
    bound.longest = std::max(*bound.longest, span_ms);
  } else {
    // A walk in slices may already have passed this row.
    bound.noted_while_unknown = std::max(bound.noted_while_unknown, span_ms);
  }
}

void set_known(RowSpanBound& bound, std::int64_t longest) {
  bound.longest = longest;
  bound.noted_while_unknown = 0;
}

// Learns the bound by one read of the rows after the mark. False when the read fails.
// REQUIRES: the bound is unknown.
bool walk_after_mark(Connection& conn) {
  RowSpanBound& bound = conn.row_span_bound();
  const auto walked = longest_row_span(conn, bound.walk_from_id);
  if (!walked) return false;
  // Rows before the mark updated since the open were noted while unknown.
  set_known(bound, std::max({*walked, bound.walked_before, bound.noted_while_unknown}));
  return true;
}

// Without the update trigger this connection's updates would leave the file's mark behind: the
// next open must not trust it.
void forget_mark(Connection& conn) { (void)conn.exec_batch("DELETE FROM row_span_mark"); }

void reinstall_triggers(Connection& conn) {
  if (conn.exec_batch(kTriggers)) return;
  conn.row_span_bound().tracked = false;
  forget_mark(conn);
}

struct Mark {
  std::int64_t longest = 0;
  std::int64_t through_id = 0;
  std::int64_t last_id = 0;  // the table's last id now
};

std::optional<Mark> read_mark(Connection& conn) {
  auto stmt = conn.prepare(kReadMark);
  if (!stmt) return std::nullopt;
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  Mark mark{stmt->column_int64(0), stmt->column_int64(1), 0};
  mark.last_id = stmt->is_null(2) ? mark.through_id : stmt->column_int64(2);
  return mark;
}

// Takes up the file's mark when it still holds; reads the rows after it now when they are few,
// and moves the mark past them.
void resume_from_mark(Connection& conn) {
  const auto mark = read_mark(conn);
  if (!mark) return;
  RowSpanBound& bound = conn.row_span_bound();
  // The mark's own row is read again: a program that does not know the mark may have extended it.
  bound.walk_from_id = mark->through_id;
  bound.walked_before = mark->longest;
  if (saturating_sub(mark->last_id, mark->through_id) > kRowsReadAtOpen) return;
  if (!walk_after_mark(conn)) return;
  if (mark->last_id != mark->through_id || bound.longest != mark->longest) mark_row_spans(conn);
}

// SQLite's order of two numbers, exact for every 64-bit integer and double.
bool greater(const std::variant<std::int64_t, double>& a,
             const std::variant<std::int64_t, double>& b) {
  const auto wide = [](const auto& v) {
    return std::visit([](auto x) { return static_cast<long double>(x); }, v);
  };
  if (a.index() == 0 && b.index() == 0) return std::get<0>(a) > std::get<0>(b);
  return wide(a) > wide(b);
}

// One slice: the largest difference of the next rows by id, the last id read and how many rows.
constexpr std::string_view kSlice =
    "SELECT MAX(span), MAX(id), COUNT(*) FROM (SELECT id, end_time - start_time AS span "
    "FROM activity_intervals WHERE id >= ?1 ORDER BY id LIMIT ?2)";

// The SQL function the triggers call: the span as MAX(end_time - start_time) would weigh it.
void note_from_sql(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  auto& bound = *static_cast<RowSpanBound*>(sqlite3_user_data(context));
  switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_INTEGER:
      raise_bound(bound, sqlite3_value_int64(argv[0]));
      break;
    case SQLITE_FLOAT:
      // A span beyond the 64-bit range: no bound helps any more.
      if (sqlite3_value_double(argv[0]) > 0) {
        raise_bound(bound, std::numeric_limits<std::int64_t>::max());
      }
      break;
    default:
      break;  // NULL or text: such a row never lies in a window
  }
  sqlite3_result_null(context);
}

}  // namespace

Result<void> track_row_spans(Connection& conn) {
  RowSpanBound& bound = conn.row_span_bound();
  const std::string name(kNoteFunction);
  if (sqlite3_create_function_v2(conn.handle(), name.c_str(), 1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                 &bound, note_from_sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(sqlite3_errmsg(conn.handle()));
  }
  if (auto made = conn.exec_batch(kTriggers); !made) {
    forget_mark(conn);
    return made;
  }
  bound.tracked = true;
  resume_from_mark(conn);
  return {};
}

void note_row_span_written(Connection& conn, std::int64_t span_ms) {
  raise_bound(conn.row_span_bound(), span_ms);
}

Result<void> mark_rows_cleared(Connection& conn) {
  return run_statement(conn,
                       "INSERT OR REPLACE INTO row_span_mark (id, longest, through_id, "
                       "through_start) VALUES (1, 0, 0, NULL)");
}

void note_rows_cleared(Connection& conn) { set_known(conn.row_span_bound(), 0); }

void forget_row_span_mark(Connection& conn) {
  RowSpanBound& bound = conn.row_span_bound();
  bound.longest.reset();
  bound.noted_while_unknown = 0;
  bound.walk_from_id = std::numeric_limits<std::int64_t>::min();
  bound.walked_before = 0;
}

std::optional<std::int64_t> known_longest_row_span(Connection& conn) {
  RowSpanBound& bound = conn.row_span_bound();
  if (!bound.tracked) return std::nullopt;
  if (!bound.longest && walk_after_mark(conn)) mark_row_spans(conn);
  return bound.longest;
}

void mark_row_spans(Connection& conn) {
  const RowSpanBound& bound = conn.row_span_bound();
  if (!bound.tracked || !bound.longest) return;
  auto stmt = conn.prepare(kWriteMark);
  if (!stmt) return;
  stmt->bind(1, *bound.longest);
  (void)stmt->run();
}

BulkRowInsert::BulkRowInsert(Connection& conn) : conn_(conn) {
  if (!conn.row_span_bound().tracked) return;
  last_id_before_ = query_integer(conn, kLastId).value_or(std::nullopt);
  if (last_id_before_ && !conn.exec_batch(kDropInsertTrigger)) {
    last_id_before_ = std::nullopt;
    reinstall_triggers(conn);
  }
}

BulkRowInsert::~BulkRowInsert() {
  if (!last_id_before_) return;
  const auto inserted = longest_row_span(conn_, saturating_add(*last_id_before_, 1));
  if (inserted) {
    raise_bound(conn_.row_span_bound(), *inserted);
  } else {
    conn_.row_span_bound().tracked = false;
  }
  reinstall_triggers(conn_);
}

Result<bool> RowSpanWalk::step(Connection& conn, std::int64_t rows) {
  RowSpanBound& bound = conn.row_span_bound();
  if (!bound.tracked || bound.longest) return false;
  if (!next_id_) {
    next_id_ = bound.walk_from_id;
    longest_ = bound.walked_before;
  }
  auto slice = conn.prepare(kSlice);
  if (!slice) return fail(slice.error());
  slice->bind(1, *next_id_).bind(2, std::max<std::int64_t>(rows, 1));
  auto row = slice->step();
  if (!row) return fail(row.error());
  const std::int64_t count = *row ? slice->column_int64(2) : 0;
  if (count > 0) {
    take(*slice, 0);
    const std::int64_t last_id = slice->column_int64(1);
    if (count >= rows && last_id < std::numeric_limits<std::int64_t>::max()) {
      next_id_ = last_id + 1;
      return true;
    }
  }
  set_known(bound, std::max(weighed(), bound.noted_while_unknown));
  mark_row_spans(conn);
  return false;
}

void RowSpanWalk::take(const Statement& slice, int column) {
  std::variant<std::int64_t, double> value;
  switch (slice.column_type(column)) {
    case SQLITE_INTEGER:
      value = slice.column_int64(column);
      break;
    case SQLITE_FLOAT:
      value = slice.column_double(column);
      break;
    default:
      return;
  }
  if (!longest_ || greater(value, *longest_)) longest_ = value;
}

// As `longest_row_span` weighs the largest difference of the whole table.
std::int64_t RowSpanWalk::weighed() const {
  if (!longest_) return 0;
  if (const auto* integer = std::get_if<std::int64_t>(&*longest_)) {
    return std::max<std::int64_t>(*integer, 0);
  }
  return std::get<double>(*longest_) > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
}

}  // namespace quorlane::db
