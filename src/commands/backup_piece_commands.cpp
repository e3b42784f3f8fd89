/*
 * Command bodies for a backup handed over in pieces. import_backup_piece stages one piece per
 * call, checked by import id, index and declared total, and answers null. import_backup_pieces
 * then takes the whole staged file and imports it from the disk.
 */
#include <filesystem>
#include <string>

#include "backup/backup_import.hpp"
#include "commands/backup_pieces.hpp"
#include "commands/command_bodies.hpp"

namespace quorlane::commands {

Result<std::string> import_backup_piece(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto import_id = call.args().text("importId");
  if (!import_id) return fail(std::move(import_id.error()));
  auto index = call.args().u64("index");
  if (!index) return fail(std::move(index.error()));
  auto total = call.args().u64("totalBytes");
  if (!total) return fail(std::move(total.error()));
  auto piece = call.args().text_view("piece");
  if (!piece) return fail(std::move(piece.error()));
  // Only the first piece makes the file, beside the database.
  std::filesystem::path folder;
  // For later pieces the folder stays empty, which staging ignores.
  if (*index == 0) folder = (*state)->db.conn->lock()->file_path().parent_path();
  if (auto staged = stage_backup_piece(folder, *import_id, *index, *total, *piece); !staged) {
    return fail(std::move(staged.error()));
  }
  // A staged piece has no record to answer, so the answer is null.
  return std::string(kNullAnswer);
}

Result<std::string> import_backup_pieces(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto import_id = call.args().text("importId");
  if (!import_id) return fail(std::move(import_id.error()));
  // From here the id is no longer staged, so a repeated call with the same id gets "was not
  // started".
  auto staged = take_staged_backup(*import_id);
  if (!staged) return fail(std::move(staged.error()));
  // The scratch file lives in `staged` until this body returns, so it is removed only after the
  // import has read it.
  auto result = backup::import_backup_file((*state)->db, staged->path(), call.ticket());
  if (!result) return fail(std::move(result.error()));
  return backup::import_result_json(*result);
}

}  // namespace quorlane::commands
