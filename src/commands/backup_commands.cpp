#include <optional>
#include <string>

#include "backup/backup_export.hpp"
#include "backup/backup_import.hpp"
#include "commands/command_bodies.hpp"

namespace quorlane::commands {

Result<std::string> export_backup_data(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto start = call.args().optional_i64("startMs");
  if (!start) return fail(std::move(start.error()));
  auto end = call.args().optional_i64("endMs");
  if (!end) return fail(std::move(end.error()));
  return backup::export_backup_json((*state)->db, *start, *end);
}

Result<std::string> import_backup_data(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto content = call.args().text_view("jsonContent");
  if (!content) return fail(std::move(content.error()));
  auto result = backup::import_backup_json((*state)->db, *content, call.ticket());
  if (!result) return fail(std::move(result.error()));
  return backup::import_result_json(*result);
}

}  // namespace quorlane::commands
