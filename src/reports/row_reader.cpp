/*
 * Each accessor reads one column through the store's read rules. take turns a failed read into a
 * zero value and clears ok_. real checks the storage class itself and treats NULL or TEXT as a
 * failure.
 */
#include "reports/row_reader.hpp"

#include "db/row_reader.hpp"

namespace quorlane::reports {

std::int64_t RowReader::i64(int column) { return take(db::read_int64(stmt_, column)); }

std::int32_t RowReader::i32(int column) { return take(db::read_int32(stmt_, column)); }

double RowReader::real(int column) {
  const int type = stmt_.column_type(column);
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return stmt_.column_double(column);
  ok_ = false;
  return 0.0;
}

std::string RowReader::text(int column) { return take(db::read_text(stmt_, column)); }

std::optional<std::string> RowReader::optional_text(int column) {
  return take(db::read_optional_text(stmt_, column));
}

}  // namespace quorlane::reports
