/*
 * Restores from the cloud drive. It gets an access token, lists the application-data backups, and
 * streams the first listed file into a scratch file beside the database, capped at the configured
 * size. It then checks that the whole download is UTF-8, reading it in 1 MiB blocks. A sequence
 * split across two reads is carried over to the next block. Finally it hands the file to the
 * backup import. Request failures become user texts that differ by kind: no response, an error
 * status with the drive's detail, or any other failure.
 */
#include "google_drive/drive_restore.hpp"

#include "common/file_util.hpp"
#include "common/http_client.hpp"
#include "common/text.hpp"
#include "google_drive/token_refresh.hpp"

namespace quorlane::google_drive {
namespace {

constexpr std::chrono::seconds kListTimeout{20};
constexpr std::chrono::seconds kDownloadTimeout{30};
constexpr SignedOutTexts kSignedOut{"Chưa đăng nhập tài khoản Google Drive",
                                    "Không tìm thấy refresh_token Google"};

constexpr std::string_view kUnreadableDownload = "Không thể đọc nội dung file sao lưu: ";

// The length of the UTF-8 sequence that `lead` begins (0 for a byte that begins none).
std::size_t sequence_length(unsigned char lead) {
  // Bytes 0x80–0xC1 and 0xF5–0xFF give 0: they are continuation bytes, overlong leads, or leads
  // past the four-byte range.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Where the last sequence of `text` that ends before the end of a read begins: the bytes from
// there on wait for the next read.
std::size_t complete_prefix(std::string_view text) {
  // Looks back at most 3 bytes, the longest incomplete tail of a 4-byte sequence. For example, a
  // tail of E2 82 finds lead E2 at back 2; its length 3 is greater than 2, so the two bytes are
  // held back. A full E2 82 AC finds E2 at back 3, which is not less than its length, so nothing
  // is held back.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = sequence_length(byte);
    return length > back ? text.size() - back : text.size();
  }
  // Three trailing continuation bytes with no lead in reach are passed on whole, and the validator
  // then rejects them.
  return text.size();
}

// Reads `file` from its start a block at a time: true when it is UTF-8 as a whole.
bool is_utf8_file(std::FILE* file) {
  constexpr std::size_t kBlock = 1 << 20;
  // The download has just written the file and left its position at the end, so it must be rewound
  // before reading.
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  std::string block;
  std::size_t carried = 0;
  for (;;) {
    // The held-back bytes stay at the front, and the new read is placed after them.
    block.resize(carried + kBlock);
    const std::size_t got = std::fread(block.data() + carried, 1, kBlock, file);
    block.resize(carried + got);
    // At end of file the leftover carried bytes are validated alone. A sequence cut off by the end
    // of the file therefore fails.
    if (got == 0) return std::ferror(file) == 0 && text::is_valid_utf8(block);
    const std::size_t whole = complete_prefix(block);
    if (!text::is_valid_utf8(std::string_view(block).substr(0, whole))) return false;
    block.erase(0, whole);
    carried = block.size();
  }
}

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

Result<std::uint64_t> download_drive_file(const CloudConfig& cloud, std::string_view access_token,
                                          std::string_view file_id, std::FILE* into) {
  http::Request request = drive_get(
      cloud.endpoints.api_base + "/drive/v3/files/" + http::percent_encode(file_id) + "?alt=media",
      access_token, kDownloadTimeout);
  // The cap bounds the body written to `into`: a larger or endless body fails the send instead of
  // filling the disk.
  request.max_body_bytes = static_cast<std::size_t>(cloud.restore_max_bytes);
  request.body_file = into;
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
    return fail(std::string(kUnreadableDownload) + error.description);
  }
  if (!is_utf8_file(into)) {
    return fail(std::string(kUnreadableDownload) + "the file is not valid UTF-8");
  }
  // The count reported by the send for the bytes it wrote to the file.
  return reply->body_bytes;
}

Result<backup::ImportResult> restore_latest_from_drive(db::Database& db, const CloudConfig& cloud,
                                                       std::optional<db::ImportTicket> ticket) {
  auto access_token = drive_access_token(db, cloud, kSignedOut);
  if (!access_token) return fail(std::move(access_token.error()));
  auto files = list_backup_files(cloud, *access_token);
  if (!files) return fail(std::move(files.error()));
  if (files->empty()) {
    return fail("Không tìm thấy bản sao lưu nào trong Google Drive appDataFolder");
  }
  // The connection lock is taken only long enough to read the database's path, so the scratch file
  // sits in the same folder.
  auto scratch = files::ScratchFile::create(db.conn->lock()->file_path().parent_path(),
                                            files::kRestoreScratchPrefix);
  if (!scratch) return fail(std::string(kUnreadableDownload) + scratch.error());
  // The drive's order is newest first; the file's name and size are not looked at.
  auto fetched = download_drive_file(cloud, *access_token, files->front().id, scratch->file());
  if (!fetched) return fail(std::move(fetched.error()));
  return backup::import_backup_file(db, scratch->path(), ticket);
}

}  // namespace quorlane::google_drive
