#include "google_drive/drive_restore.hpp"

#include "common/http_client.hpp"
#include "common/text.hpp"
#include "google_drive/token_refresh.hpp"

namespace quorlane::google_drive {
namespace {

constexpr std::chrono::seconds kListTimeout{20};
constexpr std::chrono::seconds kDownloadTimeout{30};
constexpr SignedOutTexts kSignedOut{"Chưa đăng nhập tài khoản Google Drive",
                                    "Không tìm thấy refresh_token Google"};

http::Request drive_get(std::string url, std::string_view access_token,
                        std::chrono::seconds timeout) {
  http::Request request;
  request.url = std::move(url);
  request.headers = {{"Authorization", "Bearer " + std::string(access_token)}};
  request.timeout = timeout;
  return request;
}

}  // namespace

Result<std::vector<GoogleDriveBackupFile>> list_backup_files(const CloudConfig& cloud,
                                                             std::string_view access_token) {
  auto reply = http::send(drive_get(cloud.endpoints.api_base + std::string(kBackupListTarget),
                                    access_token, kListTimeout));
  if (!reply) {
    const http::Error& error = reply.error();
    if (error.kind == http::ErrorKind::kNoResponse) {
      return fail("Lỗi truy vấn danh sách sao lưu từ Google Drive: " + error.description);
    }
    if (error.kind == http::ErrorKind::kStatus) {
      return fail("Google Drive API lỗi đọc file (HTTP " + std::to_string(error.status) +
                  "): " + drive_error_detail(error.body));
    }
    return fail("Lỗi đọc danh sách tệp Google Drive: " + error.description);
  }
  auto files = read_file_list(reply->body);
  if (!files) return fail("Lỗi đọc danh sách tệp Google Drive: " + files.error());
  return files;
}

Result<std::string> download_drive_file(const CloudConfig& cloud, std::string_view access_token,
                                        std::string_view file_id) {
  http::Request request = drive_get(
      cloud.endpoints.api_base + "/drive/v3/files/" + http::percent_encode(file_id) + "?alt=media",
      access_token, kDownloadTimeout);
  request.max_body_bytes = std::nullopt;
  auto reply = http::send(request);
  if (!reply) {
    const http::Error& error = reply.error();
    if (error.kind == http::ErrorKind::kNoResponse) {
      return fail("Lỗi tải nội dung file từ Google Drive: " + error.description);
    }
    if (error.kind == http::ErrorKind::kStatus) {
      return fail("Google Drive API lỗi tải file (HTTP " + std::to_string(error.status) +
                  "): " + drive_error_detail(error.body));
    }
    return fail("Không thể đọc nội dung file sao lưu: " + error.description);
  }
  if (!text::is_valid_utf8(reply->body)) {
    return fail("Không thể đọc nội dung file sao lưu: the file is not valid UTF-8");
  }
  return std::move(reply->body);
}

Result<ImportResult> restore_latest_from_drive(db::Database& db, const CloudConfig& cloud) {
  auto access_token = drive_access_token(db, cloud, kSignedOut);
  if (!access_token) return fail(std::move(access_token.error()));
  auto files = list_backup_files(cloud, *access_token);
  if (!files) return fail(std::move(files.error()));
  if (files->empty()) {
    return fail("Không tìm thấy bản sao lưu nào trong Google Drive appDataFolder");
  }
  // The drive's order is newest first; the file's name and size are not looked at.
  auto text = download_drive_file(cloud, *access_token, files->front().id);
  if (!text) return fail(std::move(text.error()));
  return import_backup_json(db, *text);
}

}  // namespace quorlane::google_drive
