#include <string>

#include "commands/command_bodies.hpp"
#include "common/json_writer.hpp"
#include "reports/csv_export.hpp"
#include "reports/devices.hpp"

namespace quorlane::commands {

Result<std::string> get_available_devices(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto devices = reports::query_available_devices((*state)->db);
  if (!devices) return fail(std::move(devices.error()));
  std::string out = answer_buffer();
  json::Writer w(out);
  reports::serialize_devices(w, *devices);
  return out;
}

Result<std::string> export_csv_data(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto csv = reports::build_csv_export((*state)->db);
  if (!csv) return fail(std::move(csv.error()));
  return text_answer(*csv);
}

}  // namespace quorlane::commands
