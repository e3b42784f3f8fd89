#pragma once
// The single SQLite connection of the program. It is always used under the `conn` lock of
// `Database`, so it is opened without SQLite's own per-connection mutex.
#include <sqlite3.h>

#include <string_view>

#include "common/result.hpp"
#include "db/statement.hpp"

namespace quorlane::db {

class Connection {
 public:
  Connection() = default;
  // Takes ownership of an open handle.
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  [[nodiscard]] sqlite3* handle() const { return handle_; }

  // Runs a multi-statement SQL text in order, stopping at the first failing statement; the error
  // is SQLite's message for it.
  [[nodiscard]] Result<void> exec_batch(std::string_view sql);

  // Prepares one statement that is finalised when the result goes away.
  [[nodiscard]] Result<Statement> prepare(std::string_view sql) {
    return Statement::prepare(handle_, sql);
  }

 private:
  sqlite3* handle_ = nullptr;
};

}  // namespace quorlane::db
