#include "db/reading/store_reader.hpp"

#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "db/intervals/written_days.hpp"

namespace quorlane::db {
namespace {

constexpr int kReadFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;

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
  // The view's own cells, which each read fills with the writer's at its moment.
  view.current_interval = make_shared_cell<std::optional<ActivityInterval>>();
  view.idle_start = make_shared_cell<std::optional<std::int64_t>>();
  view.idle_start_from_input = make_shared_cell<bool>(false);
  view.paused = make_shared_cell<bool>(false);
  view.checkpoint = make_shared_cell<CheckpointState>();
  view.clock_frame = make_shared_cell<ClockFrame>();
  view.event_lock = std::make_shared<std::mutex>();
  return StoreReader(writer, std::move(view));
}

bool StoreReader::writer_behind() { return behind_written_days(*writer_.conn->lock()); }

bool StoreReader::begin() {
  // Every writer of the open interval and its checkpointed row holds `event_lock`: the rows and
  // the copies below belong to one moment.
  std::lock_guard events(*writer_.event_lock);
  const bool begun = begin_snapshot();
  copy_live_cells();
  return begun;
}

bool StoreReader::begin_snapshot() {
  auto reader = view_.conn->lock();
  // Held while the snapshot begins: no row is written, and no span noted or cleared, meanwhile,
  // so that the bound copied below holds for exactly the rows the snapshot sees.
  auto writer = writer_.conn->lock();
  reader->row_span_bound() = RowSpanBound{};
  if (!reader->exec_batch(kBeginSnapshot)) {
    (void)reader->exec_batch("ROLLBACK");
    return false;
  }
  const RowSpanBound& bound = writer->row_span_bound();
  if (bound.tracked && bound.longest) {
    reader->row_span_bound().tracked = true;
    reader->row_span_bound().longest = bound.longest;
  }
  return true;
}

void StoreReader::copy_live_cells() {
  const ClockReadings now = writer_.clock->read();
  moment_clock_ = std::make_unique<FixedClock>(now.wall_ms, now.monotonic_ms);
  view_.clock = moment_clock_.get();
  *view_.paused->lock() = *writer_.paused->lock();
  *view_.idle_start->lock() = *writer_.idle_start->lock();
  *view_.current_interval->lock() = *writer_.current_interval->lock();
  *view_.checkpoint->lock() = *writer_.checkpoint->lock();
}

void StoreReader::end() { (void)view_.conn->lock()->exec_batch("COMMIT"); }

}  // namespace quorlane::db
