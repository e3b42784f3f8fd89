#pragma once
// The state every command that names `state` receives: the shared store handle and the shared
// tracker control. Start-up builds exactly one and puts it under the shell's managed state before
// the event loop starts; it lives for the whole process.
// Thread: any; the members are handles whose cells carry their own locks.
#include <memory>

#include "db/database.hpp"
#include "reports/dashboard.hpp"
#include "reports/timeline_memo.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::commands {

struct AppState {
  db::Database db;
  tracker::TrackerControl tracker;
  // What the page's refresh of its day last read from stored rows.
  std::shared_ptr<reports::TimelineMemo> timeline_memo = std::make_shared<reports::TimelineMemo>();
  std::shared_ptr<reports::DashboardMemo> dashboard_memo =
      std::make_shared<reports::DashboardMemo>();
};

}  // namespace quorlane::commands
