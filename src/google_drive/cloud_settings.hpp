#pragma once
// The settings keys of the cloud-drive backup, shared by the sign-in, the status, the upload, the
// restore, the scheduler and the commands.
#include <string_view>

namespace quorlane::google_drive {

inline constexpr std::string_view kRefreshTokenKey = "google_refresh_token";
inline constexpr std::string_view kUserEmailKey = "google_user_email";
inline constexpr std::string_view kUserNameKey = "google_user_name";
inline constexpr std::string_view kUserPictureKey = "google_user_picture";
inline constexpr std::string_view kClientIdKey = "google_client_id";
inline constexpr std::string_view kClientSecretKey = "google_client_secret";
inline constexpr std::string_view kBackupScheduleKey = "google_backup_schedule";
inline constexpr std::string_view kLastBackupTimeKey = "google_last_backup_time";

}  // namespace quorlane::google_drive
