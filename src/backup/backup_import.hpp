#pragma once
// Backup import: merges the intervals of a backup text into the store, never shortening or
// deleting anything. Intervals already stored are skipped, those that a stored row is in a
// shorter state (same start, process and device, an earlier end) extend it, and the others are
// added as new rows; the day caches of the dates that gained or changed rows are cleared and
// rebuilt.
// Thread: any (the task runtime for the commands). Locks: the `conn` lock of the database, taken
// and released by the store once per batch; no other lock.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "db/database.hpp"
#include "db/intervals/import_journal.hpp"

namespace quorlane::backup {

// The message for every text that cannot be read as a backup, whatever the fault.
inline constexpr std::string_view kUnreadableBackup =
    "Dữ liệu sao lưu không đúng định dạng JSON hợp lệ";

struct ImportResult {
  std::uint64_t total_records = 0;       // intervals in the text: the sum of the next two
  std::uint64_t imported_count = 0;      // added as new rows, or extending a stored row
  std::uint64_t skipped_duplicates = 0;  // stored, as long or longer (or earlier in the text)
  std::uint64_t days_recalculated = 0;   // distinct local dates whose cache rows were cleared
  // Texts cut by the rule of backup/long_texts.hpp: told on standard error, not in the answer.
  std::uint64_t texts_cut = 0;

  bool operator==(const ImportResult&) const = default;
};

// Imports `text` (a backup object or a bare list of intervals) as it is read, in batches (see
// db/intervals/interval_merge.hpp), texts too long to keep whole cut (see backup/long_texts.hpp).
// An unreadable text fails with `kUnreadableBackup`, a database failure with SQLite's text; either
// way the store ends as it was: every new interval is kept or none is. A text without intervals
// answers four zeros and touches nothing. Imports of one store run one after another: this waits
// for one under way. An import whose `ticket` (by default taken now) predates a clear of the data
// fails with `kImportCleared`. REQUIRES: no lock of `db` held by the caller.
[[nodiscard]] Result<ImportResult> import_backup_json(
    db::Database& db, std::string_view text, std::optional<db::ImportTicket> ticket = std::nullopt);

// How the bytes of a file become the text that is imported.
enum class FileReading : std::uint8_t {
  kExact,      // as they are: ill-formed UTF-8 makes the file unreadable
  kAsPageText  // as the page reads a file as text (see common/utf8_decoding_buf.hpp), for a file
               // the program reads in the page's stead
};

// The same from the file at `path`, read as a stream: memory does not grow with the file. A file
// that cannot be opened counts as unreadable.
[[nodiscard]] Result<ImportResult> import_backup_file(
    db::Database& db, const std::filesystem::path& path,
    std::optional<db::ImportTicket> ticket = std::nullopt,
    FileReading reading = FileReading::kExact);

// The compact JSON object of `result`, members in declared order, as the page receives it.
[[nodiscard]] std::string import_result_json(const ImportResult& result);

}  // namespace quorlane::backup
