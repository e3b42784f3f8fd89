#include "db/reading/store_reader.hpp"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <utility>

namespace quorlane::db {
namespace {

constexpr int kReadFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
constexpr int kBusyTimeoutMs = 5000;

// Any read of the file fixes the transaction's snapshot.
constexpr std::string_view kBeginSnapshot =
    "BEGIN; SELECT COUNT(*) FROM sqlite_schema WHERE name = 'activity_intervals';";

}  // namespace

Result<StoreReader> StoreReader::open(const Database& writer) {
  const std::string path = writer.conn->lock()->file_path().string();
  if (path.empty()) return fail("the store has no file to read");
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &handle, kReadFlags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle);
    return fail(std::move(message));
  }
  Connection conn(handle);
  if (sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) {
    return fail(sqlite3_errmsg(handle));
  }
  Database view = writer;
  view.conn = std::make_shared<Guarded<Connection>>(std::move(conn));
  return StoreReader(writer, std::move(view));
}

bool StoreReader::begin() {
  {
    auto reader = view_.conn->lock();
    reader->row_span_bound() = RowSpanBound{};
    if (!reader->exec_batch(kBeginSnapshot)) {
      (void)reader->exec_batch("ROLLBACK");
      return false;
    }
  }
  // Every row of the snapshot was written before this, and the writer notes a row's span as it
  // writes it: the bound it knows now holds for the whole snapshot.
  std::optional<std::int64_t> longest;
  {
    auto writer = writer_.conn->lock();
    const RowSpanBound& bound = writer->row_span_bound();
    if (bound.tracked) longest = bound.longest;
  }
  if (longest) {
    auto reader = view_.conn->lock();
    reader->row_span_bound().tracked = true;
    reader->row_span_bound().longest = longest;
  }
  return true;
}

void StoreReader::end() { (void)view_.conn->lock()->exec_batch("COMMIT"); }

}  // namespace quorlane::db
