#pragma once
// What the tracker is doing right now, as the store holds it in memory: the pause flag, whether
// an idle stretch is running, and the open interval with its age.
// Thread: any. Locks: takes `paused`, `idle_start` and `current_interval` one after another.
#include <cstdint>
#include <optional>
#include <string>

#include "db/database.hpp"

namespace quorlane::db {

// The part of the open interval the live status shows.
struct OpenActivity {
  std::string app_name;
  std::string window_title;
  std::optional<std::string> site_domain;
  std::string category;
  std::int64_t elapsed_seconds = 0;  // whole seconds since its start at the clock's time, >= 0
};

struct LiveStatus {
  bool paused = false;
  bool idle = false;  // an idle start is remembered
  std::optional<OpenActivity> open;
};

// REQUIRES: no lock of `db` held.
[[nodiscard]] LiveStatus read_live_status(Database& db);

}  // namespace quorlane::db
