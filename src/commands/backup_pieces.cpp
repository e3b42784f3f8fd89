#include "commands/backup_pieces.hpp"

#include <mutex>
#include <utility>

namespace quorlane::commands {
namespace {

struct Staged {
  std::string id;
  std::uint64_t next_index = 0;
  std::string text;
};

std::mutex staged_mutex;
Staged staged;                                // guarded by staged_mutex; an empty id means none
std::uint64_t ceiling = kImportCeilingBytes;  // guarded by staged_mutex

std::string too_large() {
  return "The backup file is larger than the import limit of " + std::to_string(ceiling) + " bytes";
}

std::string not_started(std::string_view id) {
  return "The backup import " + std::string(id) + " was not started";
}

}  // namespace

void set_import_ceiling(std::uint64_t bytes) {
  std::lock_guard lock(staged_mutex);
  ceiling = bytes;
}

Result<void> stage_backup_piece(std::string_view import_id, std::uint64_t index,
                                std::uint64_t total_bytes, std::string_view piece) {
  std::lock_guard lock(staged_mutex);
  if (index == 0) staged = Staged{std::string(import_id), 0, {}};
  auto refuse = [](std::string error) -> Result<void> {
    staged = Staged{};
    return fail(std::move(error));
  };
  if (import_id.empty() || staged.id != import_id) return refuse(not_started(import_id));
  if (staged.next_index != index) {
    return refuse("The backup import " + std::string(import_id) + " expected piece " +
                  std::to_string(staged.next_index));
  }
  if (total_bytes > ceiling || staged.text.size() + piece.size() > ceiling) {
    return refuse(too_large());
  }
  // The whole file at once: appending would grow it in doubling steps, each copying the text.
  if (index == 0) staged.text.reserve(total_bytes);
  staged.text.append(piece);
  ++staged.next_index;
  return {};
}

Result<std::string> take_staged_backup(std::string_view import_id) {
  std::lock_guard lock(staged_mutex);
  if (import_id.empty() || staged.id != import_id) return fail(not_started(import_id));
  std::string text = std::move(staged.text);
  staged = Staged{};
  return text;
}

}  // namespace quorlane::commands
