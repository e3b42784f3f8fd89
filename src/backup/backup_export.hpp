#pragma once
// Backup export: the stored intervals, all of them or those lying wholly inside a time window, as
// the text of a backup file. Export only reads; it changes no row and no setting.
// Thread: any. Locks: takes the `conn` lock of the database itself and holds it until the text is
// complete; no other lock.
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "db/database.hpp"

namespace quorlane::backup {

// The backup text of the stored intervals in start order: with both `start_ms` and `end_ms`, the
// rows whose start_time >= start_ms and end_time <= end_ms; with one bound or none, every row.
// Rows that cannot be read are left out. The metadata names this program's version, this device
// and platform, the number of intervals and the export time, read from the database's clock
// after the rows. The error is SQLite's text when the rows cannot be queried.
// REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<std::string> export_backup_json(db::Database& db,
                                                     std::optional<std::int64_t> start_ms,
                                                     std::optional<std::int64_t> end_ms);

}  // namespace quorlane::backup
