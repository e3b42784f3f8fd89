#pragma once
// The provider's JSON replies as the cloud-drive code reads them: the token endpoint's, the
// user-information endpoint's and the drive's file list, plus the detail of a drive error body.
// Members not named here are ignored; a named member given twice, or of the wrong type, makes
// the reply unreadable. Optional members may be absent or null.
// Thread: any; pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace quorlane::google_drive {

struct TokenResponse {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::string> scope;
};

struct UserInfoResponse {
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> picture;
};

struct GoogleDriveBackupFile {
  std::string id;
  std::string name;
  std::optional<std::string> created_time;  // "createdTime"
  std::optional<std::string> size;
};

// The error is the reader's own description (the JSON parser's, or "missing field `x`").
[[nodiscard]] Result<TokenResponse> read_token_response(std::string_view body);
[[nodiscard]] Result<UserInfoResponse> read_user_info(std::string_view body);
// The listed files; an absent or null `files` is an empty list.
[[nodiscard]] Result<std::vector<GoogleDriveBackupFile>> read_file_list(std::string_view body);

// The drive's error body: the `message` text of its `error` object when it has one, else the
// whole body.
[[nodiscard]] std::string drive_error_detail(const std::string& body);

}  // namespace quorlane::google_drive
