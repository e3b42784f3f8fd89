/*
 * Command bodies for the cloud drive: reading the sign-in status, saving the client id and
 * schedule, disconnecting, signing in, uploading a backup and restoring the latest one. Each takes
 * the managed state before reading its arguments. Settings are written through the shared
 * connection; sign-in, upload and restore hand off to the cloud-drive code with the call's cloud
 * configuration.
 */
#include <string>
#include <utility>

#include "commands/command_bodies.hpp"
#include "commands/task_runtime.hpp"
#include "db/settings/settings.hpp"
#include "google_drive/cloud_settings.hpp"
#include "google_drive/drive_restore.hpp"
#include "google_drive/drive_upload.hpp"
#include "google_drive/google_status.hpp"
#include "google_drive/sign_in.hpp"

namespace quorlane::commands {

Result<std::string> google_get_status(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  return google_drive::google_status_json(google_drive::read_google_status((*state)->db));
}

Result<std::string> google_save_settings(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // An absent or null clientId leaves the stored client id as it is.
  auto client_id = call.args().optional_text("clientId");
  if (!client_id) return fail(std::move(client_id.error()));
  // The schedule is read before any write, so a missing schedule changes nothing.
  auto schedule = call.args().text("backupSchedule");
  if (!schedule) return fail(std::move(schedule.error()));
  db::Database& db = (*state)->db;
  if (*client_id) {
    if (auto written = db::set_setting(*db.conn, google_drive::kClientIdKey, **client_id);
        !written) {
      return fail(std::move(written.error()));
    }
  }
  // If this write fails, a client id written just before it stays written.
  if (auto written = db::set_setting(*db.conn, google_drive::kBackupScheduleKey, *schedule);
      !written) {
    return fail(std::move(written.error()));
  }
  return std::string(kNullAnswer);
}

Result<std::string> google_disconnect(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  db::Database& db = (*state)->db;
  // Every key is blanked whatever happened to the one before; the client identifier stays.
  for (const auto key :
       {google_drive::kRefreshTokenKey, google_drive::kUserEmailKey, google_drive::kUserNameKey,
        google_drive::kUserPictureKey, google_drive::kClientSecretKey}) {
    (void)db::set_setting(*db.conn, key, "");
  }
  return std::string(kNullAnswer);
}

Result<std::string> google_start_auth(CommandCall& call) {
  // The opener is taken before the state is checked.
  platform::UrlOpener* opener = call.platform().url_opener;
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto client_id = call.args().optional_text("customClientId");
  if (!client_id) return fail(std::move(client_id.error()));
  auto client_secret = call.args().optional_text("customClientSecret");
  if (!client_secret) return fail(std::move(client_secret.error()));
  // tasks may be null; the wait check below then never reports the waits as abandoned.
  const TaskRuntime* tasks = call.env().tasks;
  const google_drive::SignInContext context{
      &call.cloud(), opener, google_drive::real_wait_clock(), google_drive::kLoopbackPort,
      [tasks] { return tasks != nullptr && tasks->waits_abandoned(); }};
  // Both custom values go on as given, none when absent or null.
  auto result = google_drive::google_sign_in(context, (*state)->db, *client_id, *client_secret);
  if (!result) return fail(std::move(result.error()));
  return google_drive::google_auth_result_json(*result);
}

Result<std::string> google_backup_now(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto file_name = google_drive::upload_backup_to_drive((*state)->db, call.cloud());
  if (!file_name) return fail(std::move(file_name.error()));
  // The answer is the uploaded file's name as plain text, not JSON.
  return std::move(*file_name);
}

Result<std::string> google_restore_latest(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // The restore passes the ticket as a file import does, and answers the same result JSON.
  auto result = google_drive::restore_latest_from_drive((*state)->db, call.cloud(), call.ticket());
  if (!result) return fail(std::move(result.error()));
  return backup::import_result_json(*result);
}

}  // namespace quorlane::commands
