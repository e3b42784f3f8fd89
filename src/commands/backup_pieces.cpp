/*
 * Keeps one process-wide staging slot under a mutex. stage_backup_piece checks each piece's id,
 * order and size, then appends it to the slot's scratch file. take_staged_backup hands the file to
 * the caller and empties the slot. Any refusal also empties the slot, so an import that failed
 * must start again from piece 0.
 */
#include "commands/backup_pieces.hpp"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

namespace quorlane::commands {
namespace {

struct Staged {
  std::string id;
  // The index the next piece must carry.
  std::uint64_t next_index = 0;
  // Bytes written so far, checked against the ceiling before each write.
  std::uint64_t bytes = 0;
  std::optional<files::ScratchFile> file;  // from the first piece on
};

std::mutex staged_mutex;
Staged staged;                                // guarded by staged_mutex; an empty id means none
std::uint64_t ceiling = kImportCeilingBytes;  // guarded by staged_mutex

// Drops what is staged (its file is removed) and stages `id` from its start.
// REQUIRES: staged_mutex held.
void restage(std::string_view id) {
  // Resetting the optional destroys the scratch file, which removes it from the disk.
  staged.file.reset();
  staged.id = id;
  staged.next_index = 0;
  staged.bytes = 0;
}

std::string too_large() {
  // Reads the ceiling, so callers hold staged_mutex.
  return "The backup file is larger than the import limit of " + std::to_string(ceiling) + " bytes";
}

std::string not_started(std::string_view id) {
  return "The backup import " + std::string(id) + " was not started";
}

std::string cannot_stage(std::string_view why) {
  return "Cannot stage the backup import: " + std::string(why);
}

}  // namespace

void set_import_ceiling(std::uint64_t bytes) {
  std::lock_guard lock(staged_mutex);
  ceiling = bytes;
}

Result<void> within_import_ceiling(std::uint64_t total_bytes) {
  std::lock_guard lock(staged_mutex);
  if (total_bytes > ceiling) return fail(too_large());
  return {};
}

Result<void> stage_backup_piece(const std::filesystem::path& folder, std::string_view import_id,
                                std::uint64_t index, std::uint64_t total_bytes,
                                std::string_view piece) {
  std::lock_guard lock(staged_mutex);
  // Piece 0 always starts afresh, replacing any unfinished import, even one with the same id.
  if (index == 0) restage(import_id);
  auto refuse = [](std::string error) -> Result<void> {
    // Clearing the id makes every later piece of the refused import fail as "not started".
    restage({});
    return fail(std::move(error));
  };
  // An empty id never matches, because an empty slot also has an empty id.
  if (import_id.empty() || staged.id != import_id) return refuse(not_started(import_id));
  // Example: with next_index 2, a piece with index 3 is refused with "expected piece 2".
  if (staged.next_index != index) {
    return refuse("The backup import " + std::string(import_id) + " expected piece " +
                  std::to_string(staged.next_index));
  }
  // Example: ceiling 100, 90 bytes staged and a 20-byte piece give 110 > 100. The piece is refused
  // before it is written, so nothing past the ceiling reaches the file.
  if (total_bytes > ceiling || staged.bytes + piece.size() > ceiling) return refuse(too_large());
  // The file is made only after piece 0 passes every check, so a refused first piece leaves no
  // file.
  if (index == 0) {
    auto file = files::ScratchFile::create(folder, files::kImportScratchPrefix);
    if (!file) return refuse(cannot_stage(file.error()));
    staged.file.emplace(std::move(*file));
  }
  // A short write is refused with the system's reason.
  if (std::fwrite(piece.data(), 1, piece.size(), staged.file->file()) != piece.size()) {
    return refuse(cannot_stage(files::os_error_text(errno)));
  }
  staged.bytes += piece.size();
  ++staged.next_index;
  return {};
}

Result<files::ScratchFile> take_staged_backup(std::string_view import_id) {
  std::lock_guard lock(staged_mutex);
  if (import_id.empty() || staged.id != import_id || !staged.file) {
    return fail(not_started(import_id));
  }
  // The file is moved to the caller before the slot is cleared.
  files::ScratchFile file = std::move(*staged.file);
  restage({});
  // The flush comes after the slot is cleared, so a failed flush leaves nothing staged and the
  // file is dropped on return.
  if (std::fflush(file.file()) != 0) return fail(cannot_stage(files::os_error_text(errno)));
  return file;
}

}  // namespace quorlane::commands
