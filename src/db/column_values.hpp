#pragma once
// Strict reading of one column of the current result row: an integer column must hold an SQLite
// INTEGER, a text column TEXT in valid UTF-8; anything else (NULL included) is unreadable, and
// the caller skips the row. Thread: under the connection lock the caller holds.
#include <cstdint>
#include <optional>
#include <string>

#include "common/text.hpp"
#include "db/statement.hpp"

namespace quorlane::db {

// True and `out` set when column `column` holds an integer.
[[nodiscard]] inline bool read_integer_column(const Statement& stmt, int column,
                                              std::int64_t& out) {
  if (stmt.column_type(column) != SQLITE_INTEGER) return false;
  out = stmt.column_int64(column);
  return true;
}

// True and `out` set when column `column` holds valid UTF-8 text.
[[nodiscard]] inline bool read_text_column(const Statement& stmt, int column, std::string& out) {
  if (stmt.column_type(column) != SQLITE_TEXT) return false;
  out = stmt.column_text(column);
  return text::is_valid_utf8(out);
}

// As `read_text_column`, with NULL read as none.
[[nodiscard]] inline bool read_optional_text_column(const Statement& stmt, int column,
                                                    std::optional<std::string>& out) {
  if (stmt.is_null(column)) {
    out.reset();
    return true;
  }
  std::string value;
  if (!read_text_column(stmt, column, value)) return false;
  out = std::move(value);
  return true;
}

}  // namespace quorlane::db
