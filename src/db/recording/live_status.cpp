#include "db/recording/live_status.hpp"

#include "common/saturating.hpp"
#include "db/recording/interval_writer.hpp"

namespace quorlane::db {

LiveStatus read_live_status(Database& db) {
  LiveStatus status;
  status.paused = is_paused(db);
  status.idle = db.idle_start->lock()->has_value();
  auto current = db.current_interval->lock();
  const std::int64_t now = db.clock->now_ms();
  if (const auto& interval = *current) {
    const std::int64_t elapsed = saturating_sub(now, interval->start_time) / 1000;
    status.open = OpenActivity{interval->app_name, interval->window_title, interval->site_domain,
                               interval->category, elapsed < 1 ? 0 : elapsed};
  }
  return status;
}

}  // namespace quorlane::db
