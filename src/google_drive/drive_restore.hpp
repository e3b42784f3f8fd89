#pragma once
// The restore from the cloud drive: lists the application-data folder newest first, downloads the
// first file and merges it into the store through the backup import (nothing is deleted;
// intervals already there are skipped).
// Thread: a blocking-pool thread. Locks: none held across a request; settings reads and the
// import take `conn` while they run.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_import.hpp"
#include "common/result.hpp"
#include "google_drive/cloud_config.hpp"
#include "google_drive/provider_replies.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::google_drive {

// The listing's path and query, newest first, one page.
inline constexpr std::string_view kBackupListTarget =
    "/drive/v3/files?spaces=appDataFolder&orderBy=createdTime%20desc"
    "&fields=files(id,name,createdTime,size)";

// The folder's files, newest first; errors are the user's texts.
[[nodiscard]] Result<std::vector<GoogleDriveBackupFile>> list_backup_files(
    const CloudConfig& cloud, std::string_view access_token);

// Writes the content of file `file_id` (percent-encoded as a path segment) to `into`, checked to
// be UTF-8 text of at most `cloud.restore_max_bytes`: a backup of months of use is larger than
// the usual reply cap, and memory does not grow with it. The number of bytes written.
[[nodiscard]] Result<std::uint64_t> download_drive_file(const CloudConfig& cloud,
                                                        std::string_view access_token,
                                                        std::string_view file_id, std::FILE* into);

// The whole restore: status check, token refresh, list, download of the newest file into a
// private temporary file in the database's folder (removed afterwards), import from that file.
// Errors are the user's texts ("Chưa đăng nhập tài khoản Google Drive", "Không tìm thấy
// refresh_token Google", the refresh's, the list's, "Không tìm thấy bản sao lưu nào trong Google
// Drive appDataFolder", the download's, or the import's); nothing is imported before the last step.
// The import stands where `ticket` (by default taken now) puts it among the requests (see
// backup/backup_import.hpp).
[[nodiscard]] Result<backup::ImportResult> restore_latest_from_drive(
    db::Database& db, const CloudConfig& cloud,
    std::optional<db::ImportTicket> ticket = std::nullopt);

}  // namespace quorlane::google_drive
