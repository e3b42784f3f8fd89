#pragma once
// A prepared SQLite statement with bound parameters; the only way SQL runs in the program, so
// that text from outside is always a bound value and never part of the SQL.
// Thread: the caller holds the connection's lock for the statement's whole life.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorlane::db {

class Statement {
 public:
  // Prepares `sql` (one statement) on `db`; the error is SQLite's message.
  [[nodiscard]] static Result<Statement> prepare(sqlite3* db, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::optional<std::string>& value);
  Statement& bind_null(int index);
  // Binds text that SQLite reads in place instead of copying: for rows written by the thousand.
  // REQUIRES: `value` stays unchanged until this parameter is bound again, the statement is reset
  // or it ends.
  Statement& bind_borrowed(int index, std::string_view value);
  Statement& bind_borrowed(int index, const std::string& value) {
    return bind_borrowed(index, std::string_view(value));
  }
  Statement& bind_borrowed(int index, const std::optional<std::string>& value);

  // Runs one step: true when a row is ready, false when done; the error is SQLite's message.
  [[nodiscard]] Result<bool> step();
  // Runs to completion, ignoring rows.
  [[nodiscard]] Result<void> run();
  // Makes the statement ready to run again; bindings are cleared.
  void reset();

  [[nodiscard]] int column_type(int column) const;
  [[nodiscard]] bool is_null(int column) const;
  [[nodiscard]] std::int64_t column_int64(int column) const;
  [[nodiscard]] double column_double(int column) const;
  [[nodiscard]] std::string column_text(int column) const;
  // The text without a copy; valid until the next step() or reset().
  [[nodiscard]] std::string_view column_text_view(int column) const;
  [[nodiscard]] std::optional<std::string> column_optional_text(int column) const;

  [[nodiscard]] sqlite3_stmt* handle() const { return stmt_; }

 private:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace quorlane::db
