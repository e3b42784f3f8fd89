#pragma once
// Turns the stored refresh token into a fresh access token at the provider's token endpoint; the
// upload and the restore do this once before each run and never store the access token.
// Thread: any (a blocking-pool thread). Locks: none held across the request; the settings reads
// of drive_access_token take `conn` for their own statements.
#include <optional>
#include <string>
#include <string_view>

#include "common/deadline.hpp"
#include "common/result.hpp"
#include "google_drive/cloud_config.hpp"

namespace quorlane::db {
struct Database;
}

namespace quorlane::google_drive {

// The access token, or the user's text: "Lỗi kết nối làm mới token Google: <client>" (no
// response), "Lỗi làm mới token Google (HTTP <status>): <body>", "Lỗi phân tích token phản hồi:
// <reader>", or the missing-permission text quoting a granted scope without "drive". A secret that
// is absent or blank is replaced by the built-in one. A refresh token in the reply is ignored.
// The request waits 20 s at the most, less when `deadline` comes first.
[[nodiscard]] Result<std::string> refresh_google_access_token(
    const CloudConfig& cloud, std::string_view client_id,
    std::optional<std::string_view> client_secret, std::string_view refresh_token,
    Deadline deadline = kNoDeadline);

// The texts an operation fails with before any request; the upload and the restore word them
// differently.
struct SignedOutTexts {
  std::string_view not_connected;
  std::string_view no_refresh_token;
};

// For an upload or restore: checks the status, chooses the client (the stored identifier, else the
// built-in one; the stored secret when not empty, else the built-in one) and refreshes.
[[nodiscard]] Result<std::string> drive_access_token(db::Database& db, const CloudConfig& cloud,
                                                     const SignedOutTexts& texts,
                                                     Deadline deadline = kNoDeadline);

}  // namespace quorlane::google_drive
