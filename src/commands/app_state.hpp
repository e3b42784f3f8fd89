#pragma once
// The state every command that names `state` receives: the shared store handle and the shared
// tracker control. Start-up builds exactly one and puts it under the shell's managed state before
// the event loop starts; it lives for the whole process.
// Thread: any; the members are handles whose cells carry their own locks.
#include <memory>

#include "db/database.hpp"
#include "reports/timeline_memo.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::commands {

struct AppState {
  db::Database db;
  tracker::TrackerControl tracker;
  // The stored part of the day timeline last asked for with a change key.
  std::shared_ptr<reports::TimelineMemo> timeline_memo = std::make_shared<reports::TimelineMemo>();
};

}  // namespace quorlane::commands
