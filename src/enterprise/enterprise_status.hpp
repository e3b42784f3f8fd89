#pragma once
// The enterprise state as the settings view shows it: enrolment, organisation, server, the masked
// token, the last accepted upload, the rows still to send and the pause permission.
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
};

// Reads the status afresh; every fault is absorbed (no configuration reads as not enrolled, an
// unreadable time as none, a failed count as 0).
[[nodiscard]] EnterpriseStatus read_enterprise_status(db::Database& db, const ConfigPlaces& places);

// The compact JSON object of the record, keys in record order.
[[nodiscard]] std::string write_enterprise_status(const EnterpriseStatus& status);

}  // namespace quorlane::enterprise
