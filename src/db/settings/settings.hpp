#pragma once
// The settings table: every preference and piece of bookkeeping is one text value under a key,
// and every reader supplies its own default, so a key needs no row until it is first written.
// Thread: any. Locks: each call takes `conn` itself for one statement, so the caller must not hold
// it (the lock is not re-entrant).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/guarded.hpp"
#include "common/result.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

struct Database;

// The user profile as the page shows and edits it.
struct UserProfileDto {
  std::string name;
  std::string role;
  std::string company;
  std::string bio;
  std::string avatar_base64;  // the picture as a data URL
  double daily_target_hours = 6.0;
};

// The stored value of `key`, or `default_value` when there is no row or the value cannot be read
// as text (any failure looks like a missing key).
[[nodiscard]] std::string get_setting(Guarded<Connection>& conn, std::string_view key,
                                      std::string_view default_value);

// Stores `value` under `key`, replacing any earlier value. The error is SQLite's message; the row
// is then unchanged.
[[nodiscard]] Result<void> set_setting(Guarded<Connection>& conn, std::string_view key,
                                       std::string_view value);

// Writes the six profile keys in order; the first failing write ends the call with its error, and
// the keys written before it keep their new values.
[[nodiscard]] Result<void> save_profile_settings(Database& db, UserProfileDto profile);

// The shortest decimal text that reads back as `value`, without exponent and without a
// fractional part when whole: 8.0 gives "8", 7.25 gives "7.25".
[[nodiscard]] std::string format_setting_number(double value);

// A stored signed 64-bit decimal: an optional "+" or "-" and one or more ASCII digits, nothing
// else, within range; none otherwise.
[[nodiscard]] std::optional<std::int64_t> parse_stored_i64(std::string_view text);

// The idle threshold in seconds from "idle_threshold_seconds": an unsigned decimal with an
// optional leading "+"; a missing key, empty text, a sign alone, any other character or overflow
// gives 30.
[[nodiscard]] std::uint64_t read_idle_threshold_seconds(Guarded<Connection>& conn);

}  // namespace quorlane::db
