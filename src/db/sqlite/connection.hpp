#pragma once
// The single SQLite connection of the program. It is always used under the `conn` lock of
// `Database`, so it is opened without SQLite's own per-connection mutex. It keeps a small cache of
// prepared statements for the statements an operation asks to keep (the merge update).
// Thread: one at a time, under the `conn` lock; so are the statements it hands out.
#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "db/sqlite/statement.hpp"

namespace quorlane::db {

class Connection;

// The longest end_time - start_time of any stored row as far as this connection has seen it
// written: `longest` is none until first computed, and is only trusted while `tracked` (every
// write on the connection reports its span). While it is none, `noted_while_unknown` keeps the
// longest span written meanwhile, for a walk in slices that cannot see rows written behind it,
// and a walk need only read the rows from `walk_from_id` on: the file's mark vouches that those
// before it span at most `walked_before`.
struct RowSpanBound {
  bool tracked = false;
  std::optional<std::int64_t> longest;
  std::int64_t noted_while_unknown = 0;
  std::int64_t walk_from_id = std::numeric_limits<std::int64_t>::min();
  std::int64_t walked_before = 0;
};

// Where a connection stands with the notes of other programs' writes (see
// db/intervals/written_days.hpp): while `behind`, the catch-up is still to come and the cached days
// are read from private copies without the noted days.
struct NotesBehind {
  bool behind = false;
  // The notes cannot be trusted: the copies leave every day out.
  bool every_day = false;
  // The device list is counted from the rows meanwhile: a REPLACE left it wrong.
  bool count_devices = false;
  // The notes the private copies leave out, as read (first day, last day, replaced).
  std::vector<std::array<std::int64_t, 3>> left_out;
};

// SQLite's wait for a lock another connection holds, on every connection of the program.
inline constexpr int kBusyTimeoutMs = 5000;

// See Connection::store_version.
struct StoreVersion {
  std::int64_t own_changes = 0;
  std::int64_t data_version = 0;
  bool operator==(const StoreVersion&) const = default;
};

// A statement lent by the connection's cache: used like a Statement, and given back (reset, its
// bindings cleared) when it goes away. It must not outlive the connection, nor the connection be
// moved while it is lent.
class CachedStatement {
 public:
  CachedStatement(Connection& owner, std::string sql, Statement statement)
      : owner_(&owner), sql_(std::move(sql)), statement_(std::move(statement)) {}
  CachedStatement(CachedStatement&& other) noexcept
      : owner_(std::exchange(other.owner_, nullptr)),
        sql_(std::move(other.sql_)),
        statement_(std::move(other.statement_)) {}
  CachedStatement& operator=(CachedStatement&&) = delete;
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;
  ~CachedStatement();

  Statement& operator*() { return *statement_; }
  Statement* operator->() { return &*statement_; }

 private:
  Connection* owner_;
  std::string sql_;
  std::optional<Statement> statement_;
};

class Connection {
 public:
  // Prepared statements kept at most; the least recently used one is finalised beyond that.
  static constexpr std::size_t kStatementCacheCapacity = 16;

  Connection() = default;
  // Takes ownership of an open handle.
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  [[nodiscard]] sqlite3* handle() const { return handle_; }
  // The file of the main database; empty for one in memory.
  [[nodiscard]] std::filesystem::path file_path() const;

  // Runs a multi-statement SQL text in order, stopping at the first failing statement; the error
  // is SQLite's message for it.
  [[nodiscard]] Result<void> exec_batch(std::string_view sql);

  // Prepares one statement that is finalised when the result goes away.
  [[nodiscard]] Result<Statement> prepare(std::string_view sql) {
    return Statement::prepare(handle_, sql);
  }

  // Lends the cached statement for exactly this SQL text, preparing it when it is not cached; it
  // returns to the cache after use. The error is SQLite's message.
  [[nodiscard]] Result<CachedStatement> prepare_cached(std::string_view sql);

  // Row id of the last successful INSERT on this connection.
  [[nodiscard]] std::int64_t last_insert_rowid() const;
  // Rows changed by the last INSERT, UPDATE or DELETE.
  [[nodiscard]] std::int64_t changes() const;

  // Differs from every earlier reading once a row may have changed since: rows this connection
  // changed, and the file's data version, which other connections' commits move. The error is
  // SQLite's message.
  [[nodiscard]] Result<StoreVersion> store_version();

  // What the store knows of the longest stored row span (see db/intervals/row_span.hpp). It lives
  // here because the `conn` lock guards it together with the rows it describes; its address stays
  // the same when the connection is moved.
  [[nodiscard]] RowSpanBound& row_span_bound() { return *row_span_bound_; }

  // Where this connection stands with the notes of other programs' writes; guarded and kept like
  // the bound above.
  [[nodiscard]] NotesBehind& notes_behind() { return *notes_behind_; }

 private:
  friend class CachedStatement;
  void return_to_cache(std::string sql, Statement statement);
  void close();

  sqlite3* handle_ = nullptr;
  // Most recently used first.
  std::list<std::pair<std::string, Statement>> cache_;
  std::unique_ptr<RowSpanBound> row_span_bound_ = std::make_unique<RowSpanBound>();
  std::unique_ptr<NotesBehind> notes_behind_ = std::make_unique<NotesBehind>();
};

// While it lives, a statement that finds the file locked by another connection fails at once
// instead of waiting up to kBusyTimeoutMs for it.
class NoBusyWait {
 public:
  explicit NoBusyWait(Connection& conn) : conn_(conn) { sqlite3_busy_timeout(conn.handle(), 0); }
  NoBusyWait(const NoBusyWait&) = delete;
  NoBusyWait& operator=(const NoBusyWait&) = delete;
  ~NoBusyWait() { sqlite3_busy_timeout(conn_.handle(), kBusyTimeoutMs); }

 private:
  Connection& conn_;
};

}  // namespace quorlane::db
