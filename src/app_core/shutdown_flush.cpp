#include "app_core/shutdown_flush.hpp"

#include <atomic>
#include <mutex>

#include "db/interval_writer.hpp"
#include "enterprise/enterprise_upload.hpp"

namespace quorlane::app_core {
namespace {

// Set by the first flush, never cleared.
std::atomic<bool> shutdown_done{false};

}  // namespace

void shutdown_flush(db::Database& db, const platform::Platform& platform) {
  if (shutdown_done.exchange(true)) return;
  {
    std::lock_guard events(*db.event_lock);
    db::finalize_current_interval(db, db.clock->now_ms(), "shutdown");
  }
  // After the close, so the interval that just ended goes too.
  enterprise::final_enterprise_upload(db, enterprise::config_places(platform));
}

}  // namespace quorlane::app_core
