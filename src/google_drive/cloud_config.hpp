#pragma once
// Where the cloud-drive requests go and which OAuth client the program signs in as when the user
// gives none: the provider's three hosts (consent page, token endpoint, API) and the built-in
// client identifier and secret, which are build settings (see the README) so that no real value
// lives in the sources. Tests and the harness point every host at one local fake provider.
// Thread: any; values only.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorlane::google_drive {

struct ProviderEndpoints {
  std::string auth_base;   // serves "/o/oauth2/v2/auth"
  std::string token_base;  // serves "/token"
  std::string api_base;    // serves "/oauth2/v2/userinfo", "/drive/v3/files", "/upload/drive/..."
};

// The largest backup a restore downloads: a body beyond it (or one that never ends) is refused.
inline constexpr std::uint64_t kDefaultRestoreMaxBytes = std::uint64_t{4} << 30;

struct CloudConfig {
  ProviderEndpoints endpoints;
  std::string builtin_client_id;
  std::string builtin_client_secret;
  std::uint64_t restore_max_bytes = kDefaultRestoreMaxBytes;
};

// The provider's real hosts and the client credentials the program was built with.
[[nodiscard]] CloudConfig default_cloud_config();

// Every host at `base` ("http://127.0.0.1:PORT", no trailing slash), same credentials.
[[nodiscard]] ProviderEndpoints endpoints_at(std::string_view base);

// The scopes asked for at sign-in; they name the provider's API host whatever `endpoints` say.
inline constexpr std::string_view kDriveAppDataScope =
    "https://www.googleapis.com/auth/drive.appdata";
inline constexpr std::string_view kDriveFileScope = "https://www.googleapis.com/auth/drive.file";

}  // namespace quorlane::google_drive
