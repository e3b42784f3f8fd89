#pragma once
// Triggers stored in the file, which run on every connection that writes it: whether one is there
// as this build writes it, and dropping one.
// Thread: any, under the `conn` lock the caller holds.
#include <string_view>

#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// True when the file holds trigger `name` on activity_intervals with exactly the text `sql`. A
// failed read counts as not.
[[nodiscard]] bool trigger_stored_as(Connection& conn, std::string_view name, std::string_view sql);

// Drops trigger `name` of the main schema when it is there. The error is SQLite's message.
[[nodiscard]] Result<void> drop_stored_trigger(Connection& conn, std::string_view name);

}  // namespace quorlane::db
