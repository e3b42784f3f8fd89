#pragma once
// Backup import: merges the intervals of a backup text into the store, never replacing or
// deleting anything. Intervals already stored are skipped; the others are added as new rows; the
// day caches of the dates that gained rows are cleared and rebuilt.
// Thread: any (the task runtime for the commands). Locks: the `conn` lock of the database, taken
// and released by the store; no other lock.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "db/database.hpp"

namespace quorlane::google_drive {

// The message for every text that cannot be read as a backup, whatever the fault.
inline constexpr std::string_view kUnreadableBackup =
    "Dữ liệu sao lưu không đúng định dạng JSON hợp lệ";

struct ImportResult {
  std::uint64_t total_records = 0;       // intervals in the text
  std::uint64_t imported_count = 0;      // added as new rows
  std::uint64_t skipped_duplicates = 0;  // already stored (or earlier in the same text)
  std::uint64_t days_recalculated = 0;   // distinct local dates whose cache rows were cleared

  bool operator==(const ImportResult&) const = default;
};

// Imports `text` (a backup object or a bare list of intervals) in one transaction. An unreadable
// text fails with `kUnreadableBackup` and touches nothing; a text without intervals answers four
// zeros and touches nothing. A database failure rolls the whole import back and answers SQLite's
// text: either every new interval is stored or none is.
// REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<ImportResult> import_backup_json(db::Database& db, std::string_view text);

// The compact JSON object of `result`, members in declared order, as the page receives it.
[[nodiscard]] std::string import_result_json(const ImportResult& result);

}  // namespace quorlane::google_drive
