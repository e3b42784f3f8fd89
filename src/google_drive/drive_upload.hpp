#pragma once
// The cloud backup upload: a backup of every stored interval, sent as one new file into the
// signed-in account's hidden application-data folder, after which the time of the last backup is
// stored. Run by the command, the scheduler and the shutdown flush.
// Thread: any (a blocking-pool thread, the scheduler's, or the loop thread at exit). Locks: none
// held across a request; the settings and the export take `conn` while they run.
#include <cstdint>
#include <string>
#include <string_view>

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

// The multipart/related body: the file's metadata part ({"name":..,"parents":["appDataFolder"]})
// and the backup text as its content part, between fixed boundaries.
[[nodiscard]] std::string multipart_body(std::string_view file_name, std::string_view backup_text);

// Sends `backup_text` as the new file `file_name`, within 25 s or by `deadline`; the error is
// the user's text. Only the drive's own 2xx reply counts: a redirect fails with its status.
[[nodiscard]] Result<void> send_backup_file(const CloudConfig& cloud, std::string_view access_token,
                                            std::string_view file_name,
                                            std::string_view backup_text,
                                            Deadline deadline = kNoDeadline);

// The whole upload: status check, token refresh, export, send, and the stored time of the last
// backup. Answers the file name, or the user's text: "Chua dang nhap tai khoan Google Drive",
// "Khong tim thay refresh_token Google", the refresh's, the export's or the send's text, or the
// store's when the time cannot be written (the file is on the drive then). Each request ends by
// `deadline` at the latest.
[[nodiscard]] Result<std::string> upload_backup_to_drive(db::Database& db, const CloudConfig& cloud,
                                                         Deadline deadline = kNoDeadline);

}  // namespace quorlane::google_drive
