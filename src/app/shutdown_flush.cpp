#include "app/shutdown_flush.hpp"

#include <atomic>
#include <mutex>

#include "db/interval_writer.hpp"

namespace quorlane::app {
namespace {

// Set by the first flush, never cleared.
std::atomic<bool> shutdown_done{false};

}  // namespace

void shutdown_flush(db::Database& db) {
  if (shutdown_done.exchange(true)) return;
  std::lock_guard events(*db.event_lock);
  db::finalize_current_interval(db, db.clock->now_ms(), "shutdown");
}

}  // namespace quorlane::app
