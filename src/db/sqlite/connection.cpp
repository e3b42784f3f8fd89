/*
 * Owns the one SQLite handle and a small least-recently-used cache of prepared statements, lent
 * out as CachedStatement objects that hand themselves back when destroyed. A lent statement leaves
 * the cache while in use and comes back at the front. Moves pass the handle, cache and
 * per-connection state objects to the target, and leave the source with a null handle and fresh
 * state objects. close finalises every cached statement before the handle.
 */
#include "db/sqlite/connection.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace quorlane::db {

// A moved-from CachedStatement has a null owner and does nothing here, so only the last holder
// returns the statement.
CachedStatement::~CachedStatement() {
  if (owner_ != nullptr && statement_) {
    owner_->return_to_cache(std::move(sql_), std::move(*statement_));
  }
}

// The source gets fresh state objects, so its accessors never dereference null, while the moved
// ones keep their addresses in this connection.
Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      cache_(std::move(other.cache_)),
      row_span_bound_(std::exchange(other.row_span_bound_, std::make_unique<RowSpanBound>())),
      notes_behind_(std::exchange(other.notes_behind_, std::make_unique<NotesBehind>())) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // Finalises this connection's own cache and handle before they are overwritten.
    close();
    handle_ = std::exchange(other.handle_, nullptr);
    cache_ = std::move(other.cache_);
    row_span_bound_ = std::exchange(other.row_span_bound_, std::make_unique<RowSpanBound>());
    notes_behind_ = std::exchange(other.notes_behind_, std::make_unique<NotesBehind>());
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  // Cached statements are finalised before the handle they belong to.
  cache_.clear();
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
}

Result<void> Connection::exec_batch(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  if (sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string error = message ? message : sqlite3_errmsg(handle_);
    sqlite3_free(message);
    return fail(std::move(error));
  }
  return {};
}

// A lent entry is removed from the cache, so a second request for the same SQL while the first is
// out prepares a fresh statement; both later return, and the cache may then hold duplicates.
Result<CachedStatement> Connection::prepare_cached(std::string_view sql) {
  const auto found = std::find_if(cache_.begin(), cache_.end(),
                                  [sql](const auto& entry) { return entry.first == sql; });
  if (found != cache_.end()) {
    CachedStatement lent(*this, std::move(found->first), std::move(found->second));
    cache_.erase(found);
    return lent;
  }
  auto statement = prepare(sql);
  if (!statement) return fail(statement.error());
  return CachedStatement(*this, std::string(sql), std::move(*statement));
}

void Connection::return_to_cache(std::string sql, Statement statement) {
  // Reset first so the next borrower starts from the first row.
  statement.reset();
  cache_.emplace_front(std::move(sql), std::move(statement));
  // A seventeenth entry finalises the least recently returned statement at the back.
  if (cache_.size() > kStatementCacheCapacity) cache_.pop_back();
}

std::filesystem::path Connection::file_path() const {
  const char* name = sqlite3_db_filename(handle_, "main");
  return name == nullptr ? std::filesystem::path() : std::filesystem::path(name);
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(handle_); }

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_); }

Result<StoreVersion> Connection::store_version() {
  auto statement = prepare_cached("PRAGMA data_version");
  if (!statement) return fail(statement.error());
  auto row = (*statement)->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string("no data version"));
  // Both parts are needed: SQLite's data_version moves only for other connections' commits, and
  // total changes count this connection's own.
  return StoreVersion{sqlite3_total_changes64(handle_), (*statement)->column_int64(0)};
}

}  // namespace quorlane::db
