#pragma once
// The cloud-drive sign-in: the OAuth 2 authorisation-code flow of an installed application with
// PKCE (S256) and a random `state`. It opens the provider's consent page in the default browser,
// waits up to 120 s for the redirect on the loopback listener (less when the program ends
// meanwhile), exchanges the code for tokens, reads the account's e-mail, name and picture, and
// stores the refresh token, the account and the client credentials in the settings.
// Thread: a blocking-pool thread; it blocks for the whole flow. Locks: none held while waiting;
// each settings read and write takes `conn` for its own statement.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "google_drive/cloud_config.hpp"
#include "google_drive/loopback_callback.hpp"

namespace quorlane::db {
struct Database;
}
namespace quorlane::platform {
class UrlOpener;
}

namespace quorlane::google_drive {

struct GoogleAuthResult {
  std::string email;
  std::string name;
  std::optional<std::string> picture;
  std::string refresh_token;
};

// The address stored as the e-mail when the provider gives none.
inline constexpr std::string_view kPlaceholderEmail = "unknown@gmail.com";

// What the sign-in needs beyond the store; the program's uses the real clock and port 8765.
struct SignInContext {
  const CloudConfig* cloud = nullptr;
  platform::UrlOpener* opener = nullptr;
  WaitClock clock;
  std::uint16_t port = kLoopbackPort;
  // True once the program is ending: a wait for the browser gives up, and nothing is stored.
  std::function<bool()> abandoned;
};

// "http://127.0.0.1:<port>/callback".
[[nodiscard]] std::string redirect_uri(std::uint16_t port);

// The consent page's address: the members `client_id` (percent-encoded), `redirect_uri`,
// `response_type`, `scope`, `code_challenge`, `code_challenge_method`, `access_type`, `prompt`
// and `state`, in this order.
[[nodiscard]] std::string consent_url(const ProviderEndpoints& endpoints,
                                      std::string_view client_id, std::uint16_t port,
                                      std::string_view challenge, std::string_view state);

// Runs the whole flow. A custom identifier or secret that is absent or blank gives way to the
// stored one, then to the built-in one. Nothing is stored before the last step; the writes stop
// at the first failure. Errors are the user's texts (Vietnamese), passed on unchanged.
[[nodiscard]] Result<GoogleAuthResult> google_sign_in(
    const SignInContext& context, db::Database& db,
    const std::optional<std::string>& custom_client_id,
    const std::optional<std::string>& custom_client_secret);

// The result as the page receives it; the refresh token is answered as "" so that it stays in
// the store only.
[[nodiscard]] std::string google_auth_result_json(const GoogleAuthResult& result);

}  // namespace quorlane::google_drive
