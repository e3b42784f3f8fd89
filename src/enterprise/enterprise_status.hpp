#pragma once
// The enterprise state as the settings view shows it: enrolment, organisation, server, the masked
// token, the last accepted upload, the rows still to send, the pause permission, and why the
// configuration does not work when it does not.
// Thread: any. Locks: `checkpoint`, then `conn`, one at a time (through the store calls).
#include <cstdint>
#include <optional>
#include <string>

#include "enterprise/enterprise_config.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::enterprise {

struct EnterpriseStatus {
  bool is_enrolled = false;
  std::optional<std::string> organization_name;
  std::optional<std::string> server_url;
  std::optional<std::string> employee_token_masked;
  std::optional<std::int64_t> last_sync_time;
  std::int64_t pending_count = 0;
  bool allow_pause = true;
  std::uint64_t sync_interval_seconds = 300;
  // Why the configuration does not work as the file says, or none: a file passed over (see
  // ConfigSearch), else an employee token that every upload refuses ("Uploads are refused: the
  // employee token holds a control character").
  std::optional<std::string> problem;
};

// Reads the status afresh; every fault is absorbed (no configuration reads as not enrolled, an
// unreadable time as none, a failed count as 0).
[[nodiscard]] EnterpriseStatus read_enterprise_status(db::Database& db, const ConfigPlaces& places);

// The compact JSON object of the record, keys in record order; `problem` only when there is one.
[[nodiscard]] std::string write_enterprise_status(const EnterpriseStatus& status);

}  // namespace quorlane::enterprise
