/*
 * Routes each page call by name to its body and decides which thread runs it. `dispatch` looks the
 * name up in the fixed table and then takes one of three paths. It hands the request to the
 * reading worker, runs the body on the caller's thread, or spawns it on the task runtime with an
 * import ticket taken at acceptance. On each path an escaping exception becomes an error answer,
 * and the result goes to the request's responder in the entry's answer form. A request that leaves
 * the caller's thread is moved into shared ownership, so the queued job keeps it alive until it is
 * answered.
 */
#include "commands/command_table.hpp"

#include <exception>
#include <memory>

#include "commands/command_bodies.hpp"
#include "commands/read_worker.hpp"
#include "commands/task_runtime.hpp"
#include "db/intervals/recorded_data.hpp"

namespace quorlane::commands {
namespace {

// These short names keep each table row on one line; they set only the answer form and the place
// where a non-task command runs.
constexpr auto kJson = shell::AnswerForm::json;
constexpr auto kText = shell::AnswerForm::text;
constexpr auto kReads = Runs::reading;
constexpr auto kCaches = Runs::reading_and_caching;

// Each row gives the name, the body, the failure prefix, the answer form and the place to run;
// omitted trailing fields default to JSON and at_once. A present prefix makes the row a task
// whatever its other fields say. Rows marked kCaches stay on the store's own connection, because
// only Runs::reading takes the worker's reader.
constexpr CommandEntry kTable[] = {
    {"get_current_status", get_current_status, {}},
    {"get_settings", get_settings, {}},
    {"save_settings", save_settings, {}},
    {"save_language", save_language, {}},
    {"save_theme", save_theme, {}},
    {"save_palette", save_palette, {}},
    {"toggle_tracking", toggle_tracking, {}},
    {"get_profile", get_profile, {}},
    {"save_profile", save_profile, {}},
    {"get_company_info", get_company_info, {}},
    {"save_company_info", save_company_info, {}},
    {"get_dashboard_summary", get_dashboard_summary, {}, kJson, kReads},
    {"get_day_timeline", get_day_timeline, {}, kJson, kReads},
    {"get_recent_activities", get_recent_activities, {}, kJson, kReads},
    {"get_periodic_report", get_periodic_report, {}, kJson, kCaches},
    {"get_lifetime_overview", get_lifetime_overview, {}, kJson, kCaches},
    {"get_available_devices", get_available_devices, {}, kJson, kReads},
    {"get_earliest_timestamp", get_earliest_timestamp, {}},
    {"export_csv_data", export_csv_data, {}, kText, kReads},
    {"clear_all_data", clear_all_data, {}},
    {"export_backup_data", export_backup_data, "Backup export task failed: ", kText},
    {"import_backup_data", import_backup_data, "Backup import task failed: "},
    {"import_chosen_backup", import_chosen_backup, "Backup import task failed: "},
    {"import_backup_piece", import_backup_piece, {}},
    {"import_backup_pieces", import_backup_pieces, "Backup import task failed: "},
    {"get_platform_info", get_platform_info, {}},
    {"install_linux_wayland_bridge", install_linux_wayland_bridge, {}},
    {"open_macos_accessibility_settings", open_macos_accessibility_settings, {}},
    {"exit_app", exit_app, {}},
    {"google_get_status", google_get_status, {}},
    {"google_save_settings", google_save_settings, {}},
    {"google_disconnect", google_disconnect, {}},
    {"google_start_auth", google_start_auth, "Google auth task failed: "},
    {"google_backup_now", google_backup_now, "Google backup task failed: ", kText},
    {"google_restore_latest", google_restore_latest, "Google restore task failed: "},
    {"enterprise_enroll", enterprise_enroll, {}, kText},
    {"get_enterprise_status", get_enterprise_status, {}},
    {"enterprise_sync_now", enterprise_sync_now, "Enterprise sync task failed: "},
};

// Runs a task's body; an exception escaping it is answered with the task's prefix.
Result<std::string> run_task_body(const CommandEntry& entry, CommandCall& call,
                                  std::uint64_t task_id) {
  Result<std::string> result = fail("");
  // The body's own answer is captured by reference into `result` while run_guarded runs it under
  // the task's id.
  const std::string failure = TaskRuntime::run_guarded(task_id, [&] { result = entry.body(call); });
  // A non-empty failure text replaces the body's answer, so for export_backup_data a failure "X"
  // is answered "Backup export task failed: X". The prefix is always present here, because only
  // task rows reach this function.
  if (!failure.empty()) return fail(std::string(*entry.task_failure_prefix) + failure);
  return result;
}

// Runs a body at once; an exception escaping it is answered as an error, never fatal.
Result<std::string> run_body(const CommandEntry& entry, CommandCall& call) {
  // Only std::exception is caught, and its text follows the command's name: a throw of "bad date"
  // in get_settings is answered "command get_settings failed: bad date".
  try {
    return entry.body(call);
  } catch (const std::exception& e) {
    return fail("command " + std::string(entry.name) + " failed: " + e.what());
  }
}

// Runs a read on the reading worker: through the worker's own connection when the command only
// reads rows and that connection can be had, else through the store's.
Result<std::string> run_read(const CommandEntry& entry, CommandCall& call, ReadWorker& worker) {
  auto state = call.state();
  db::StoreReader* reader = nullptr;
  if (state && entry.runs == Runs::reading) reader = worker.reader_for((*state)->db);
  // The body runs through the store's own state in three cases: there is no state, the row is
  // reading_and_caching, or the worker's connection cannot be opened. A missing state then turns
  // into the body's own error answer.
  if (reader == nullptr) return run_body(entry, call);
  return reader->read([&](db::Database& view) {
    // This copies the shared state and swaps only its database for the worker's view; `see_state`
    // points the call at the copy, which ends with this read.
    AppState seen = **state;
    seen.db = view;
    call.see_state(&seen);
    return run_body(entry, call);
  });
}

// A task's ticket, taken while its request is accepted: a clear accepted after it, which runs at
// once, ends its import even before the task begins.
std::optional<db::ImportTicket> ticket_at_acceptance(const shell::CommandRequest& request,
                                                     const CommandEnv& env) {
  const CommandCall call(request, env);
  auto state = call.state();
  // Without a state no ticket is taken, and the task runs with none.
  if (!state) return std::nullopt;
  return db::accept_import((*state)->db);
}

}  // namespace

std::span<const CommandEntry> command_table() { return kTable; }

const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  for (const auto& entry : table) {
    // If the table held a name twice, the first row in table order would be returned.
    if (entry.name.size() == name.size() && entry.name == name) return &entry;
  }
  return nullptr;
}

bool dispatch(shell::CommandRequest& request, std::span<const CommandEntry> table,
              const CommandEnv& env) {
  const CommandEntry* entry = find_command(table, request.command);
  if (entry == nullptr) return false;
  // A non-task row that is not at_once goes to the reading worker only when `env` has one;
  // otherwise it falls through and runs at once on the caller's thread.
  if (!entry->task_failure_prefix && entry->runs != Runs::at_once && env.reads != nullptr) {
    // `post` takes a copyable std::function, and the job must keep the request alive after
    // dispatch returns, so the request moves into a shared pointer; the caller's `request` is left
    // moved-from.
    auto moved = std::make_shared<shell::CommandRequest>(std::move(request));
    env.reads->post([entry, moved, env] {
      CommandCall call(*moved, env);
      // The answer is given from the worker's thread, so reads are answered in the order they were
      // posted.
      moved->responder.answer(run_read(*entry, call, *env.reads), entry->answer_form);
    });
    return true;
  }
  if (!entry->task_failure_prefix) {
    CommandCall call(request, env);
    request.responder.answer(run_body(*entry, call), entry->answer_form);
    return true;
  }
  auto moved = std::make_shared<shell::CommandRequest>(std::move(request));
  const auto ticket = ticket_at_acceptance(*moved, env);
  env.tasks->spawn([entry, moved, env, ticket](std::uint64_t task_id) {
    CommandCall call(*moved, env);
    // The ticket taken on the accepting thread is handed to the body's call before the body runs.
    call.set_ticket(ticket);
    moved->responder.answer(run_task_body(*entry, call, task_id), entry->answer_form);
  });
  return true;
}

bool invoke_handler(shell::CommandRequest& request, const CommandEnv& env) {
  return dispatch(request, kTable, env);
}

}  // namespace quorlane::commands
