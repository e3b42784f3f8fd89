/*
 * Builds the settings-view status from separate settings reads, each with its own default, and
 * renders it as JSON; nothing is cached, so each call sees what is stored at that moment.
 */
#include "google_drive/google_status.hpp"

#include "common/json_writer.hpp"
#include "db/database.hpp"
#include "db/settings/settings.hpp"
#include "google_drive/cloud_settings.hpp"

namespace quorlane::google_drive {

std::string read_backup_schedule(db::Database& db) {
  return db::get_setting(*db.conn, kBackupScheduleKey, "on_exit");
}

GoogleStatus read_google_status(db::Database& db) {
  GoogleStatus status;
  // Linked means only that a refresh token is stored; the email and name are then copied even when
  // empty, while the picture is kept only when non-empty.
  status.is_connected = !db::get_setting(*db.conn, kRefreshTokenKey, "").empty();
  if (status.is_connected) {
    status.user_email = db::get_setting(*db.conn, kUserEmailKey, "");
    status.user_name = db::get_setting(*db.conn, kUserNameKey, "");
    std::string picture = db::get_setting(*db.conn, kUserPictureKey, "");
    if (!picture.empty()) status.user_picture = std::move(picture);
  }
  status.backup_schedule = read_backup_schedule(db);
  // The default "0", or text that does not parse or parses to 0 or less, leaves the time unset:
  // "0" and "abc" give no value, "42" gives 42.
  const auto last = db::parse_stored_i64(db::get_setting(*db.conn, kLastBackupTimeKey, "0"));
  if (last && *last > 0) status.last_backup_time = last;
  std::string client_id = db::get_setting(*db.conn, kClientIdKey, "");
  if (!client_id.empty()) status.client_id = std::move(client_id);
  return status;
}

std::string google_status_json(const GoogleStatus& status) {
  std::string out;
  json::Writer w(out);
  w.begin_object()
      .member("is_connected", status.is_connected)
      .member("user_email", status.user_email)
      .member("user_name", status.user_name)
      .member("user_picture", status.user_picture)
      .member("backup_schedule", status.backup_schedule)
      .member("last_backup_time", status.last_backup_time)
      .member("client_id", status.client_id)
      .end_object();
  return out;
}

}  // namespace quorlane::google_drive
