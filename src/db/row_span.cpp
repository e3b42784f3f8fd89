#include "db/row_span.hpp"

#include <algorithm>
#include <limits>
#include <string_view>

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
  // Before the first walk nothing is known; the walk will see this row.
  if (bound.longest) bound.longest = std::max(*bound.longest, span_ms);
}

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

void note_rows_cleared(Connection& conn) { conn.row_span_bound().longest = 0; }

std::optional<std::int64_t> known_longest_row_span(Connection& conn) {
  RowSpanBound& bound = conn.row_span_bound();
  if (!bound.tracked) return std::nullopt;
  if (!bound.longest) bound.longest = longest_row_span(conn);
  return bound.longest;
}

}  // namespace quorlane::db
