#include "google_drive/drive_upload.hpp"

#include <cstdio>

#include "backup/backup_export.hpp"
#include "common/http_client.hpp"
#include "common/json_writer.hpp"
#include "common/local_time.hpp"
#include "db/database.hpp"
#include "db/settings/settings.hpp"
#include "google_drive/cloud_settings.hpp"
#include "google_drive/provider_replies.hpp"
#include "google_drive/token_refresh.hpp"

namespace quorlane::google_drive {
namespace {

constexpr std::chrono::seconds kUploadTimeout{25};
constexpr std::string_view kCrLf = "\r\n";
constexpr SignedOutTexts kSignedOut{"Chua dang nhap tai khoan Google Drive",
                                    "Khong tim thay refresh_token Google"};

}  // namespace

std::string backup_file_name(std::int64_t now_ms) {
  const LocalFields local = local_fields(now_ms);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02u%02u_%02d%02d%02d",
                static_cast<int>(local.date.year()), static_cast<unsigned>(local.date.month()),
                static_cast<unsigned>(local.date.day()), local.time.hour, local.time.minute,
                local.time.second);
  return "quorlane_backup_" + std::string(stamp) + ".qlbak";
}

std::string multipart_body(std::string_view file_name, std::string_view backup_text) {
  std::string metadata;
  json::Writer w(metadata);
  w.begin_object().member("name", file_name).key("parents").begin_array().value("appDataFolder");
  w.end_array().end_object();

  std::string body;
  body.reserve(backup_text.size() + metadata.size() + 256);
  body.append("--").append(kMultipartBoundary).append(kCrLf);
  body.append("Content-Type: application/json; charset=UTF-8").append(kCrLf).append(kCrLf);
  body.append(metadata).append(kCrLf);
  body.append("--").append(kMultipartBoundary).append(kCrLf);
  body.append("Content-Type: application/octet-stream").append(kCrLf).append(kCrLf);
  body.append(backup_text).append(kCrLf);
  body.append("--").append(kMultipartBoundary).append("--").append(kCrLf);
  return body;
}

Result<void> send_backup_file(const CloudConfig& cloud, std::string_view access_token,
                              std::string_view file_name, std::string_view backup_text,
                              Deadline deadline) {
  http::Request request;
  request.method = "POST";
  request.url = cloud.endpoints.api_base + "/upload/drive/v3/files?uploadType=multipart";
  request.headers = {
      {"Authorization", "Bearer " + std::string(access_token)},
      {"Content-Type", "multipart/related; boundary=" + std::string(kMultipartBoundary)},
  };
  request.body = multipart_body(file_name, backup_text);
  request.timeout = limit_by(kUploadTimeout, deadline);
  // A success must come from the drive itself: a redirect fails with its status.
  request.follow_redirects = false;
  auto reply = http::send(request);
  long status = 0;
  if (reply) {
    status = reply->status;
  } else if (reply.error().kind == http::ErrorKind::kNoResponse) {
    return fail("Lỗi kết nối tải bản sao lưu lên Google Drive: " + reply.error().description);
  } else if (reply.error().kind == http::ErrorKind::kStatus) {
    return fail("Google Drive API lỗi (HTTP " + std::to_string(reply.error().status) +
                "): " + drive_error_detail(reply.error().body));
  } else {
    // The body of a reply below 400 is not needed.
    status = reply.error().status;
  }
  if (status < 200 || status > 299) {
    return fail("Google Drive trả về mã lỗi HTTP " + std::to_string(status));
  }
  return {};
}

Result<std::string> upload_backup_to_drive(db::Database& db, const CloudConfig& cloud,
                                           Deadline deadline) {
  auto access_token = drive_access_token(db, cloud, kSignedOut, deadline);
  if (!access_token) return fail(std::move(access_token.error()));
  auto backup_text = backup::export_backup_json(db, std::nullopt, std::nullopt);
  if (!backup_text) return fail(std::move(backup_text.error()));
  std::string file_name = backup_file_name(db.clock->now_ms());
  if (auto sent = send_backup_file(cloud, *access_token, file_name, *backup_text, deadline);
      !sent) {
    return fail(std::move(sent.error()));
  }
  const std::string done_at = std::to_string(db.clock->now_ms());
  if (auto written = db::set_setting(*db.conn, kLastBackupTimeKey, done_at); !written) {
    return fail(std::move(written.error()));
  }
  return file_name;
}

}  // namespace quorlane::google_drive
