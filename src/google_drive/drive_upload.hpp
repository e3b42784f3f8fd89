#pragma once
// The cloud backup upload: a backup of every stored interval, sent as one new file into the
// signed-in account's hidden application-data folder, after which the time of the last backup is
// stored. Run by the command, the scheduler and the shutdown flush. The backup is written to a
// private scratch file beside the database and sent from there, so that memory does not grow
// with the history.
// Thread: any (a blocking-pool thread, the scheduler's, or the loop thread at exit). Locks: none
// held across a request; the settings and the export take `conn` while they run.
#include <cstdint>
#include <string>
#include <string_view>

#include "backup/backup_export.hpp"
#include "common/deadline.hpp"
#include "common/result.hpp"
#include "google_drive/cloud_config.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::google_drive {

inline constexpr std::string_view kMultipartBoundary = "QuorlaneMultipartBoundary";

// "quorlane_backup_<local %Y%m%d_%H%M%S>.qlbak" for the instant `now_ms`.
[[nodiscard]] std::string backup_file_name(std::int64_t now_ms);

// The multipart/related body around the backup text: `before` it, the file's metadata part
// ({"name":..,"parents":["appDataFolder"]}) and the opening of its content part; `after` it, the
// closing boundary.
struct MultipartFrame {
  std::string before;
  std::string_view after;
};
[[nodiscard]] MultipartFrame multipart_frame(std::string_view file_name);

// Sends `backup` as the new file `file_name`, read from its scratch file as it goes, within 25 s
// and early enough before `deadline` that the scratch file can be removed by then
// (files::scratch_removal_time); the error is the user's text. Only the drive's own 2xx reply
// counts: a redirect fails with its status.
[[nodiscard]] Result<void> send_backup_file(const CloudConfig& cloud, std::string_view access_token,
                                            std::string_view file_name,
                                            backup::SpooledBackup& backup,
                                            Deadline deadline = kNoDeadline);

// The whole upload: status check, token refresh, export, send, and the stored time of the last
// backup. Answers the file name, or the user's text: "Chua dang nhap tai khoan Google Drive",
// "Khong tim thay refresh_token Google", the refresh's, the export's or the send's text, or the
// store's when the time cannot be written (the file is on the drive then). The export and each
// request end by `deadline` at the latest.
[[nodiscard]] Result<std::string> upload_backup_to_drive(db::Database& db, const CloudConfig& cloud,
                                                         Deadline deadline = kNoDeadline);

}  // namespace quorlane::google_drive
