/*
 * Decodes the provider's reply bodies by strict JSON parsing followed by table-driven record
 * decoding. Each RecordSpec lists member names, a setter that decodes one value into a struct
 * member through a member pointer, and whether the member is required. read_record runs both
 * stages and turns either stage's error text into a failure, while drive_error_detail decodes no
 * record and only looks up error.message.
 */
#include "google_drive/provider_replies.hpp"

#include <array>

#include "common/json_decode.hpp"

namespace quorlane::google_drive {
namespace {

using json::Decoded;
using json::FieldSpec;
using json::RecordSpec;
using json::Value;

Decoded<std::optional<std::string>> decode_optional_string(const Value& v) {
  // JSON null becomes an empty optional; any other value must decode as a string.
  if (v.is_null()) return std::optional<std::string>();
  auto text = json::decode_string(v);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::optional<std::string>(std::move(*text));
}

template <typename R, auto Member>
Decoded<void> optional_text(const Value& v, R& record) {
  auto value = decode_optional_string(v);
  if (!value) return std::unexpected(std::move(value.error()));
  record.*Member = std::move(*value);
  return {};
}

// Unlike optional_text, no null check is made here, so the value goes straight to decode_string;
// these setters serve only the required members.
template <typename R, auto Member>
Decoded<void> text(const Value& v, R& record) {
  auto value = json::decode_string(v);
  if (!value) return std::unexpected(std::move(value.error()));
  record.*Member = std::move(*value);
  return {};
}

constexpr std::array<FieldSpec<TokenResponse>, 3> kTokenFields{{
    {"access_token", text<TokenResponse, &TokenResponse::access_token>, true},
    {"refresh_token", optional_text<TokenResponse, &TokenResponse::refresh_token>, false},
    {"scope", optional_text<TokenResponse, &TokenResponse::scope>, false},
}};
constexpr RecordSpec<TokenResponse> kToken{"TokenResponse", kTokenFields};

constexpr std::array<FieldSpec<UserInfoResponse>, 3> kUserInfoFields{{
    {"email", optional_text<UserInfoResponse, &UserInfoResponse::email>, false},
    {"name", optional_text<UserInfoResponse, &UserInfoResponse::name>, false},
    {"picture", optional_text<UserInfoResponse, &UserInfoResponse::picture>, false},
}};
constexpr RecordSpec<UserInfoResponse> kUserInfo{"UserInfoResponse", kUserInfoFields};

using File = GoogleDriveBackupFile;
constexpr std::array<FieldSpec<File>, 4> kFileFields{{
    {"id", text<File, &File::id>, true},
    {"name", text<File, &File::name>, true},
    {"createdTime", optional_text<File, &File::created_time>, false},
    {"size", optional_text<File, &File::size>, false},
}};
constexpr RecordSpec<File> kFile{"GoogleDriveBackupFile", kFileFields};

struct FileList {
  std::vector<File> files;
};

Decoded<void> files_member(const Value& v, FileList& list) {
  // A null files member leaves the list empty, as an absent one does; otherwise every element must
  // decode as a file record.
  if (v.is_null()) return {};
  auto files = json::decode_record_list(v, kFile);
  if (!files) return std::unexpected(std::move(files.error()));
  list.files = std::move(*files);
  return {};
}

constexpr std::array<FieldSpec<FileList>, 1> kFileListFields{{{"files", files_member, false}}};
constexpr RecordSpec<FileList> kFileList{"FileListResponse", kFileListFields};

// Shared by the three readers; the error keeps the parser's or decoder's own text with no prefix,
// and callers add their context.
template <typename R>
Result<R> read_record(std::string_view body, const RecordSpec<R>& spec) {
  auto value = json::parse_strict(body);
  if (!value) return fail(std::move(value.error()));
  auto record = json::decode_record(*value, spec);
  if (!record) return fail(std::move(record.error()));
  return std::move(*record);
}

}  // namespace

Result<TokenResponse> read_token_response(std::string_view body) {
  return read_record(body, kToken);
}

Result<UserInfoResponse> read_user_info(std::string_view body) {
  return read_record(body, kUserInfo);
}

Result<std::vector<GoogleDriveBackupFile>> read_file_list(std::string_view body) {
  auto list = read_record(body, kFileList);
  if (!list) return fail(std::move(list.error()));
  // The wrapper record is unwrapped so that callers receive the vector alone.
  return std::move(list->files);
}

// Falls back to the raw body at each step that fails: {"error":{"code":403,"message":"Forbidden"}}
// gives "Forbidden", while {"error":"denied"} or a non-JSON body is returned whole.
std::string drive_error_detail(const std::string& body) {
  auto value = json::parse_strict(body);
  if (!value) return body;
  const Value* error = json::find_member(*value, "error");
  if (error == nullptr || !error->is_object()) return body;
  const Value* message = json::find_member(*error, "message");
  if (message == nullptr || !message->is_string()) return body;
  return message->get<std::string>();
}

}  // namespace quorlane::google_drive
