#include <mutex>
#include <optional>
#include <string>

#include "commands/command_bodies.hpp"
#include "tracker/tracker_reset.hpp"

namespace quorlane::commands {
namespace {

// Each runs alone and is its own transaction; the first must succeed, the rest are best effort.
constexpr std::string_view kDeleteIntervals = "DELETE FROM activity_intervals";
constexpr std::string_view kDeleteRest[] = {
    "DELETE FROM sqlite_sequence WHERE name='activity_intervals'",
    "DELETE FROM daily_summary_cache",
    "DELETE FROM daily_app_cache",
    "DELETE FROM daily_web_cache",
};

Result<void> run_statement(db::Connection& conn, std::string_view sql) {
  auto statement = conn.prepare(sql);
  if (!statement) return fail(std::move(statement.error()));
  return statement->run();
}

// Empties the interval table, its row counter and the day caches.
Result<void> delete_recorded_data(db::Database& db) {
  auto conn = db.conn->lock();
  if (auto deleted = run_statement(*conn, kDeleteIntervals); !deleted) return deleted;
  for (const auto sql : kDeleteRest) (void)run_statement(*conn, sql);
  return {};
}

}  // namespace

Result<std::string> clear_all_data(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  db::Database& db = (*state)->db;
  {
    std::lock_guard events(*db.event_lock);
    if (auto deleted = delete_recorded_data(db); !deleted) return fail(std::move(deleted.error()));
    const std::int64_t now = db.clock->now_ms();
    if (auto current = db.current_interval->lock(); *current) {
      (*current)->id = std::nullopt;
      (*current)->start_time = now;
      (*current)->end_time = now;
      (*current)->duration_seconds = 0;
    }
    db.checkpoint->lock()->stored = false;
    *db.idle_start->lock() = std::nullopt;
  }
  const platform::Platform& platform = call.platform();
  tracker::reset_tracker_state(tracker::TrackerContext{platform.desktop, platform.clock});
  return std::string(kNullAnswer);
}

Result<std::string> exit_app(CommandCall& call) {
  shell::Shell& app = call.app();
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  if (call.env().shutdown_flush) call.env().shutdown_flush((*state)->db);
  app.exit(0);
  return std::string(kNullAnswer);
}

}  // namespace quorlane::commands
