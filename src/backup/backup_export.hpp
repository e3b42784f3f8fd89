#pragma once
// Backup export: the stored intervals, all of them or those lying wholly inside a time window, as
// the text of a backup file, in memory or written to a scratch file as the rows are read. Export
// only reads; it changes no row and no setting.
// Thread: any. Locks: takes the `conn` lock of the database itself and holds it until the text is
// complete; no other lock.
#include <cstdint>
#include <optional>
#include <string>

#include "common/deadline.hpp"
#include "common/file_util.hpp"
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

// A backup whose intervals wait in a scratch file: its text is `head`, the file's `list_bytes`
// bytes from its start, then `tail`.
struct SpooledBackup {
  std::string head;
  files::ScratchFile list;  // flushed, and read from its start next
  std::uint64_t list_bytes = 0;
  std::string_view tail;

  [[nodiscard]] std::uint64_t size() const { return head.size() + list_bytes + tail.size(); }
};

// The backup of every stored interval, as export_backup_json() writes it, with the intervals
// written as they are read to a private scratch file beside the database
// (files::kUploadScratchPrefix), removed when the result goes away. Errors: SQLite's text;
// "Không thể ghi bản sao lưu: <the system's reason>" when the file cannot be made or written; and
// "Hết thời gian tạo bản sao lưu" when the last row is not written while the time left before
// `deadline` still holds the removal of what was (files::scratch_removal_time), which then ends by
// the deadline.
// REQUIRES: `conn` not locked by the caller.
[[nodiscard]] Result<SpooledBackup> export_backup_to_scratch(db::Database& db, Deadline deadline);

}  // namespace quorlane::backup
