#pragma once
// A backup file handed over by the page in pieces, so that a file larger than one page message
// (a string the web view can carry) still imports. One import is staged at a time: its first
// piece starts it and drops any earlier one left unfinished. Nothing past the import ceiling is
// ever held.
// Thread: any. Locks: its own mutex, alone, never across the import itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorlane::commands {

// The largest backup file the page may import: above any backup the page itself can export.
inline constexpr std::uint64_t kImportCeilingBytes = 2ULL * 1024 * 1024 * 1024;

// Lowers (or restores) the ceiling for the rest of the process; the harness sets a small one.
void set_import_ceiling(std::uint64_t bytes);

// One piece of the file `import_id` of `total_bytes` bytes, `index` counting from 0. Errors: "The
// backup file is larger than the import limit of <N> bytes" (at the first piece already when
// `total_bytes` says so, else as soon as the pieces pass it), "The backup import <id> was
// not started" and "The backup import <id> expected piece <n>"; any error drops the staged text.
[[nodiscard]] Result<void> stage_backup_piece(std::string_view import_id, std::uint64_t index,
                                              std::uint64_t total_bytes, std::string_view piece);

// The whole text of `import_id`, no longer staged afterwards. Error: "The backup import <id> was
// not started".
[[nodiscard]] Result<std::string> take_staged_backup(std::string_view import_id);

}  // namespace quorlane::commands
