/*
 * Command bodies for backups. Export takes an optional start and end; one import takes the backup
 * text in place in the payload, the other a file the user picked. Each takes the managed state
 * first, then its arguments, and answers the first failure as its error.
 */
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "backup/backup_export.hpp"
#include "backup/backup_import.hpp"
#include "commands/backup_pieces.hpp"
#include "commands/command_bodies.hpp"

namespace quorlane::commands {

Result<std::string> export_backup_data(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // Both bounds are optional; an absent or null one is passed on as none.
  auto start = call.args().optional_i64("startMs");
  if (!start) return fail(std::move(start.error()));
  auto end = call.args().optional_i64("endMs");
  if (!end) return fail(std::move(end.error()));
  return backup::export_backup_json((*state)->db, *start, *end);
}

Result<std::string> import_backup_data(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // The backup text is read in place, so a large file is not copied a second time.
  auto content = call.args().text_view("jsonContent");
  if (!content) return fail(std::move(content.error()));
  // The request's import ticket goes along, so this import keeps its place among other imports and
  // clears.
  auto result = backup::import_backup_json((*state)->db, *content, call.ticket());
  if (!result) return fail(std::move(result.error()));
  return backup::import_result_json(*result);
}

Result<std::string> import_chosen_backup(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto name = call.args().text("fileName");
  if (!name) return fail(std::move(name.error()));
  auto path = call.app().chosen_file(*name);
  // Only names picked in the program's file chooser resolve to a path; any other name fails here.
  if (!path) return fail("The file " + *name + " was not chosen in the program's file chooser");
  // A file that cannot be measured cannot be opened either, which the import reports.
  std::error_code error;
  // The error_code form of file_size reports failure in `error` rather than throwing.
  const std::uintmax_t bytes = std::filesystem::file_size(*path, error);
  if (!error) {
    // A file over the ceiling is refused before any of it is read.
    if (auto within = within_import_ceiling(bytes); !within) return fail(std::move(within.error()));
  }
  auto result = backup::import_backup_file((*state)->db, *path, call.ticket(),
                                           backup::FileReading::kAsPageText);
  if (!result) return fail(std::move(result.error()));
  return backup::import_result_json(*result);
}

}  // namespace quorlane::commands
