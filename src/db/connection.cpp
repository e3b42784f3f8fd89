/*
 * Owns one SQLite handle, hands it over on a move and closes it on destruction, and runs
 * multi-statement SQL text, returning SQLite's message when a statement fails.
 */
#include "db/connection.hpp"

#include <string>
#include <utility>

namespace quorlane::db {

Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  // Without the self check, a self-move would close the very handle it then keeps.
  if (this != &other) {
    sqlite3_close_v2(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Connection::~Connection() { sqlite3_close_v2(handle_); }

Result<void> Connection::exec_batch(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  if (sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // sqlite3_exec may leave `message` unset on failure; the connection's last error text is used
    // then.
    std::string error = message ? message : sqlite3_errmsg(handle_);
    sqlite3_free(message);
    return fail(std::move(error));
  }
  return {};
}

}  // namespace quorlane::db
