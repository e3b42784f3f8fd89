/*
 * Uploads a backup to the drive as one multipart/related POST. The body has three parts in order:
 * a JSON part naming the file with parent "appDataFolder", the spooled backup (head text, the list
 * streamed from its scratch file, then the tail), and the closing boundary. BodyPieces feeds that
 * body to the HTTP client piece by piece, so the list is never held in memory. The full upload
 * takes a token, exports to scratch, names the file from the clock and sends it. Only after a 2xx
 * reply does it store the last backup time that the scheduler reads.
 */
#include "google_drive/drive_upload.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/file_util.hpp"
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
constexpr std::string_view kMultipartClose = "\r\n--QuorlaneMultipartBoundary--\r\n";
// Offset 4 skips the close string's leading "\r\n--", so the literal must spell the same boundary
// as kMultipartBoundary.
static_assert(kMultipartClose.substr(4, kMultipartBoundary.size()) == kMultipartBoundary);
constexpr SignedOutTexts kSignedOut{"Chua dang nhap tai khoan Google Drive",
                                    "Khong tim thay refresh_token Google"};

// The body, read a piece at a time: the text before the list, the list from its file, the text
// after it.
class BodyPieces {
 public:
  BodyPieces(std::string before, std::FILE* list, std::uint64_t list_bytes, std::string after)
      : before_(std::move(before)), list_(list), list_left_(list_bytes), after_(std::move(after)) {}

  // The count comes from what is still unread, so it equals the body's length only before the
  // first read. It is taken when the request is built.
  [[nodiscard]] std::uint64_t size() const { return before_.size() + list_left_ + after_.size(); }

  // Fills `buffer` as far as the body goes; none when the file cannot be read to its length.
  std::optional<std::size_t> read(char* buffer, std::size_t room) {
    // Until the head text is used up it fills the whole buffer, so the list is never read ahead of
    // it.
    std::size_t filled = take(before_, before_at_, buffer, room);
    if (filled < room && list_left_ > 0) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(room - filled, list_left_));
      // A short read means the file holds less than `list_bytes`, and the body cannot match its
      // declared length.
      if (std::fread(buffer + filled, 1, want, list_) != want) return std::nullopt;
      list_left_ -= want;
      filled += want;
    }
    // The tail starts only after the last list byte. For example, with room 10, a 4-byte head, a
    // 3-byte list and a 5-byte tail, the first read gives 4+3+3, the next gives 2, and after that
    // 0.
    if (filled < room && list_left_ == 0) {
      filled += take(after_, after_at_, buffer + filled, room - filled);
    }
    // 0 means all three parts are used up.
    return filled;
  }

 private:
  static std::size_t take(const std::string& text, std::size_t& at, char* buffer,
                          std::size_t room) {
    const std::size_t n = std::min(room, text.size() - at);
    std::copy_n(text.data() + at, n, buffer);
    at += n;
    return n;
  }

  std::string before_;
  std::size_t before_at_ = 0;
  std::FILE* list_;
  std::uint64_t list_left_;
  std::string after_;
  std::size_t after_at_ = 0;
};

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

MultipartFrame multipart_frame(std::string_view file_name) {
  std::string metadata;
  json::Writer w(metadata);
  w.begin_object().member("name", file_name).key("parents").begin_array().value("appDataFolder");
  w.end_array().end_object();

  // `after` is the closing boundary. `before` ends with the octet-stream header and a blank line,
  // so the backup's bytes follow straight on.
  MultipartFrame frame{{}, kMultipartClose};
  std::string& body = frame.before;
  body.append("--").append(kMultipartBoundary).append(kCrLf);
  body.append("Content-Type: application/json; charset=UTF-8").append(kCrLf).append(kCrLf);
  body.append(metadata).append(kCrLf);
  body.append("--").append(kMultipartBoundary).append(kCrLf);
  body.append("Content-Type: application/octet-stream").append(kCrLf).append(kCrLf);
  return frame;
}

Result<void> send_backup_file(const CloudConfig& cloud, std::string_view access_token,
                              std::string_view file_name, backup::SpooledBackup& backup,
                              Deadline deadline) {
  MultipartFrame frame = multipart_frame(file_name);
  // The backup's head joins the opening text, and its tail goes before the closing boundary,
  // leaving only the list to come from the file.
  BodyPieces pieces(std::move(frame.before.append(backup.head)), backup.list.file(),
                    backup.list_bytes, std::string(backup.tail).append(frame.after));
  http::Request request;
  request.method = "POST";
  request.url = cloud.endpoints.api_base + "/upload/drive/v3/files?uploadType=multipart";
  request.headers = {
      {"Authorization", "Bearer " + std::string(access_token)},
      {"Content-Type", "multipart/related; boundary=" + std::string(kMultipartBoundary)},
  };
  // The reader holds `pieces` by reference. That is sound only because http::send returns before
  // `pieces` leaves this scope.
  request.body_source = http::BodySource{pieces.size(), [&pieces](char* buffer, std::size_t room) {
                                           return pieces.read(buffer, room);
                                         }};
  // The scratch file's removal after the request ends by the deadline too.
  request.timeout =
      limit_by(kUploadTimeout, earlier_by(deadline, files::scratch_removal_time(backup.size())));
  // A success must come from the drive itself: a redirect fails with its status.
  request.follow_redirects = false;
  auto reply = http::send(request);
  // Ends up as the status of a 2xx reply, or of a non-2xx reply the client did not count as an
  // error kind with its own text.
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
  // For example, a 3xx reply that was not followed lands here with its own code.
  if (status < 200 || status > 299) {
    return fail("Google Drive trả về mã lỗi HTTP " + std::to_string(status));
  }
  return {};
}

Result<std::string> upload_backup_to_drive(db::Database& db, const CloudConfig& cloud,
                                           Deadline deadline) {
  auto access_token = drive_access_token(db, cloud, kSignedOut, deadline);
  if (!access_token) return fail(std::move(access_token.error()));
  auto backup = backup::export_backup_to_scratch(db, deadline);
  if (!backup) return fail(std::move(backup.error()));
  std::string file_name = backup_file_name(db.clock->now_ms());
  if (auto sent = send_backup_file(cloud, *access_token, file_name, *backup, deadline); !sent) {
    return fail(std::move(sent.error()));
  }
  // Stored only after a successful send, so the scheduler's "last backup" never names an upload
  // that failed.
  const std::string done_at = std::to_string(db.clock->now_ms());
  if (auto written = db::set_setting(*db.conn, kLastBackupTimeKey, done_at); !written) {
    return fail(std::move(written.error()));
  }
  // The caller gets the name under which the backup was stored.
  return file_name;
}

}  // namespace quorlane::google_drive
