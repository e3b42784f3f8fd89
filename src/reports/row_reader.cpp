#include "reports/row_reader.hpp"

#include <limits>

#include "common/text.hpp"

namespace quorlane::reports {

std::int64_t RowReader::i64(int column) {
  if (stmt_.column_type(column) != SQLITE_INTEGER) {
    ok_ = false;
    return 0;
  }
  return stmt_.column_int64(column);
}

std::int32_t RowReader::i32(int column) {
  const std::int64_t value = i64(column);
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    ok_ = false;
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

double RowReader::real(int column) {
  const int type = stmt_.column_type(column);
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
    ok_ = false;
    return 0.0;
  }
  return stmt_.column_double(column);
}

std::string RowReader::text(int column) {
  if (stmt_.column_type(column) != SQLITE_TEXT) {
    ok_ = false;
    return {};
  }
  std::string value = stmt_.column_text(column);
  if (!text::is_valid_utf8(value)) {
    ok_ = false;
    return {};
  }
  return value;
}

std::optional<std::string> RowReader::optional_text(int column) {
  if (stmt_.is_null(column)) return std::nullopt;
  return text(column);
}

}  // namespace quorlane::reports
