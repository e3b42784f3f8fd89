/*
 * Reads one column of the current row under strict type rules. read_int64 and read_text_view do
 * the checking, and the narrower integer reads and the optional forms build on them. Each failure
 * returns an error text naming the column's index and name. RowReader calls the same functions,
 * turns each error into a zero value and clears its ok flag.
 */
#include "db/sqlite/row_reader.hpp"

#include <limits>

#include "common/text.hpp"

namespace quorlane::db {
namespace {

std::string column_name(const Statement& row, int column) {
  const char* name = sqlite3_column_name(row.handle(), column);
  // A null name from SQLite gives empty text, so the error texts never take a null pointer.
  return name != nullptr ? name : "";
}

std::string type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      // Any other type code, SQLITE_NULL included, reads as "Null".
      return "Null";
  }
}

std::unexpected<std::string> wrong_type(const Statement& row, int column) {
  // For example, TEXT in column 2 named "x" gives "Invalid column type Text at index: 2, name: x".
  return fail("Invalid column type " + type_name(row.column_type(column)) +
              " at index: " + std::to_string(column) + ", name: " + column_name(row, column));
}

// A non-INTEGER fails with the wrong-type error before the range check; the check runs in 64 bits,
// so for uint32 both -1 and 4294967296 fail.
template <typename T>
Result<T> read_ranged(const Statement& row, int column) {
  auto value = read_int64(row, column);
  if (!value) return fail(value.error());
  if (*value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) {
    return fail("Integer " + std::to_string(*value) + " out of range at index: " +
                std::to_string(column) + ", name: " + column_name(row, column));
  }
  return static_cast<T>(*value);
}

Result<std::string_view> read_text_view(const Statement& row, int column) {
  // The type is checked before the text is fetched, so SQLite never converts a number to text. The
  // view points into SQLite's buffer.
  if (row.column_type(column) != SQLITE_TEXT) return wrong_type(row, column);
  const std::string_view value = row.column_text_view(column);
  if (!text::is_valid_utf8(value)) {
    return fail("Invalid UTF-8 text at index: " + std::to_string(column) +
                ", name: " + column_name(row, column));
  }
  return value;
}

}  // namespace

Result<std::int64_t> read_int64(const Statement& row, int column) {
  // No conversion: a REAL 3.0 or a TEXT "3" fails.
  if (row.column_type(column) != SQLITE_INTEGER) return wrong_type(row, column);
  return row.column_int64(column);
}

Result<std::int32_t> read_int32(const Statement& row, int column) {
  return read_ranged<std::int32_t>(row, column);
}

Result<std::optional<std::uint32_t>> read_optional_uint32(const Statement& row, int column) {
  // NULL is checked first because it would otherwise break the INTEGER rule.
  if (row.is_null(column)) return std::nullopt;
  return read_ranged<std::uint32_t>(row, column);
}

Result<std::string> read_text(const Statement& row, int column) {
  auto value = read_text_view(row, column);
  if (!value) return fail(std::move(value.error()));
  return std::string(*value);
}

Result<std::optional<std::string>> read_optional_text(const Statement& row, int column) {
  if (row.is_null(column)) return std::nullopt;
  return read_text(row, column);
}

// take drops the error text; only the ok flag records that a read failed.
std::int64_t RowReader::i64(int column) { return take(read_int64(stmt_, column)); }

std::int32_t RowReader::i32(int column) { return take(read_int32(stmt_, column)); }

double RowReader::real(int column) {
  const int type = stmt_.column_type(column);
  // Unlike the other reads, this one accepts an INTEGER and converts it; TEXT, BLOB or NULL clear
  // ok and give 0.0.
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return stmt_.column_double(column);
  ok_ = false;
  return 0.0;
}

std::string RowReader::text(int column) { return take(read_text(stmt_, column)); }

std::optional<std::string> RowReader::optional_text(int column) {
  return take(read_optional_text(stmt_, column));
}

std::string_view RowReader::text_view(int column) { return take(read_text_view(stmt_, column)); }

std::optional<std::string_view> RowReader::optional_text_view(int column) {
  // NULL is caught here because text_view would count it as a wrong type and clear ok.
  if (stmt_.is_null(column)) return std::nullopt;
  return text_view(column);
}

}  // namespace quorlane::db
