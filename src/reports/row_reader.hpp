#pragma once
// Row reading for the report scans: the store's column rules (db/row_reader.hpp) applied to a
// whole row, remembering whether any column failed, so that an unreadable row is left out.
// Thread: the caller holds the connection lock for the statement's whole life.
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "db/statement.hpp"

namespace quorlane::reports {

// Reads columns of the current row; a column that breaks its rule reads as a zero value.
class RowReader {
 public:
  explicit RowReader(const db::Statement& stmt) : stmt_(stmt) {}

  std::int64_t i64(int column);
  std::int32_t i32(int column);
  // An INTEGER or a REAL, as a double.
  double real(int column);
  std::string text(int column);
  // NULL gives none.
  std::optional<std::string> optional_text(int column);

  // True when every column read so far kept its rule.
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  template <typename T>
  T take(Result<T> value) {
    if (value) return std::move(*value);
    ok_ = false;
    return T{};
  }

  const db::Statement& stmt_;
  bool ok_ = true;
};

// Steps through the rows of `stmt`, calling `on_row(stmt)` for each; a failing step ends the walk
// quietly, with what was read standing.
template <typename OnRow>
void for_each_row(db::Statement& stmt, OnRow&& on_row) {
  for (;;) {
    const auto more = stmt.step();
    if (!more || !*more) return;
    on_row(stmt);
  }
}

}  // namespace quorlane::reports
