#pragma once
// The cloud-drive status as the settings view shows it, derived from the stored settings: linked
// while a refresh token is stored. The upload and the restore read it too, to learn whether an
// account is linked and which client identifier to use.
// Thread: any. Locks: each settings read takes `conn` for its own statement (no snapshot), so the
// caller must not hold it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane::db {
struct Database;
}

namespace quorlane::google_drive {

struct GoogleStatus {
  bool is_connected = false;
  std::optional<std::string> user_email;         // stored text when connected (maybe empty)
  std::optional<std::string> user_name;          // stored text when connected (maybe empty)
  std::optional<std::string> user_picture;       // when connected and not empty
  std::string backup_schedule;                   // as stored, "on_exit" when none is
  std::optional<std::int64_t> last_backup_time;  // when it reads as a number above 0
  std::optional<std::string> client_id;          // when not empty
};

// The backup schedule as the status shows it and the scheduler and the exit act on it: the stored
// text, "on_exit" when none is stored. Never fails.
[[nodiscard]] std::string read_backup_schedule(db::Database& db);

// Reads the status; never fails (every read has its default).
[[nodiscard]] GoogleStatus read_google_status(db::Database& db);

// The status as a compact JSON object, members in field order.
[[nodiscard]] std::string google_status_json(const GoogleStatus& status);

}  // namespace quorlane::google_drive
