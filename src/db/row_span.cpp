#include "db/row_span.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <variant>

#include "db/aggregation_rules.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kNoteFunction = "quorlane_note_row_span";

// Temporary: they live in this connection only, so the file and older programs never see them.
constexpr std::string_view kTriggers = R"sql(
CREATE TEMP TRIGGER IF NOT EXISTS quorlane_row_span_insert
    AFTER INSERT ON main.activity_intervals
    BEGIN SELECT quorlane_note_row_span(NEW.end_time - NEW.start_time); END;
CREATE TEMP TRIGGER IF NOT EXISTS quorlane_row_span_update
    AFTER UPDATE OF start_time, end_time ON main.activity_intervals
    BEGIN SELECT quorlane_note_row_span(NEW.end_time - NEW.start_time); END;
)sql";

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
  if (auto made = conn.exec_batch(kTriggers); !made) return made;
  bound.tracked = true;
  return {};
}

void note_row_span_written(Connection& conn, std::int64_t span_ms) {
  raise_bound(conn.row_span_bound(), span_ms);
}

void note_rows_cleared(Connection& conn) { set_known(conn.row_span_bound(), 0); }

std::optional<std::int64_t> known_longest_row_span(Connection& conn) {
  RowSpanBound& bound = conn.row_span_bound();
  if (!bound.tracked) return std::nullopt;
  if (!bound.longest) {
    // This walk sees every row as it now stands, also those noted while unknown.
    if (auto walked = longest_row_span(conn)) set_known(bound, *walked);
  }
  return bound.longest;
}

Result<bool> RowSpanWalk::step(Connection& conn, std::int64_t rows) {
  RowSpanBound& bound = conn.row_span_bound();
  if (!bound.tracked || bound.longest) return false;
  auto slice = conn.prepare(kSlice);
  if (!slice) return fail(slice.error());
  slice->bind(1, next_id_).bind(2, std::max<std::int64_t>(rows, 1));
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
