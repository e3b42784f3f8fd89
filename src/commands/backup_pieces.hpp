#pragma once
// A backup file handed over by the page in pieces, so that a file larger than one page message
// (a string the web view can carry) still imports. The pieces are written, as they come, to a
// private scratch file beside the database (files::kImportScratchPrefix, mode 0600), which the
// import then reads as a stream: memory does not grow with the file. One import is staged at a
// time: its first piece starts it and drops (removes) any earlier one left unfinished. Nothing
// past the import ceiling is ever written.
// Thread: any. Locks: its own mutex, alone, never across the import itself.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/file_util.hpp"
#include "common/result.hpp"

namespace quorlane::commands {

// The largest backup file the page may import: above any backup the page itself can export.
inline constexpr std::uint64_t kImportCeilingBytes = 2ULL * 1024 * 1024 * 1024;

// Lowers (or restores) the ceiling for the rest of the process; the harness sets a small one.
void set_import_ceiling(std::uint64_t bytes);

// Whether a backup file of `total_bytes` may be imported: "The backup file is larger than the
// import limit of <N> bytes" when it is over the ceiling.
[[nodiscard]] Result<void> within_import_ceiling(std::uint64_t total_bytes);

// One piece of the file `import_id` of `total_bytes` bytes, `index` counting from 0; the first
// piece makes the scratch file in `folder`, which the others ignore. Errors: "The backup file is
// larger than the import limit of <N> bytes" (at the first piece already when `total_bytes` says
// so, else as soon as the pieces pass it), "The backup import <id> was not started", "The backup
// import <id> expected piece <n>" and "Cannot stage the backup import: <the system's reason>";
// any error drops what was staged.
[[nodiscard]] Result<void> stage_backup_piece(const std::filesystem::path& folder,
                                              std::string_view import_id, std::uint64_t index,
                                              std::uint64_t total_bytes, std::string_view piece);

// The staged file of `import_id`, whole on the disk, no longer staged afterwards: it is removed
// when the caller drops it. Errors: "The backup import <id> was not started", and "Cannot stage
// the backup import: <reason>" when its last bytes cannot be written.
[[nodiscard]] Result<files::ScratchFile> take_staged_backup(std::string_view import_id);

}  // namespace quorlane::commands
