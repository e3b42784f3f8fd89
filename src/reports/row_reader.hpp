#pragma once
// Strict reading of query rows for the reports: an integer column must hold an SQLite INTEGER, a
// text column TEXT in valid UTF-8; a row with any other value is unreadable and left out.
// Thread: the caller holds the connection lock for the statement's whole life.
#include <cstdint>
#include <optional>
#include <string>

#include "db/statement.hpp"

namespace quorlane::reports {

// Reads columns of the current row; remembers whether every read succeeded.
class RowReader {
 public:
  explicit RowReader(const db::Statement& stmt) : stmt_(stmt) {}

  std::int64_t i64(int column);
  // An INTEGER within the signed 32-bit range.
  std::int32_t i32(int column);
  // An INTEGER or a REAL, as a double.
  double real(int column);
  std::string text(int column);
  // NULL gives none.
  std::optional<std::string> optional_text(int column);

  // True when every column read so far held its type.
  [[nodiscard]] bool ok() const { return ok_; }

 private:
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
