/*
 * Runs the interactive sign-in: it picks the client credentials, draws a PKCE verifier and a
 * state, sends the browser to the consent page while a loopback listener waits for the redirect,
 * trades the code for tokens, fetches the account's profile, and stores it all as settings. Each
 * stage returns on its first failure with a user-facing text, and nothing is stored until every
 * earlier stage has succeeded. The verifier goes only into the token request, and the state only
 * into the consent URL and the callback check.
 */
#include "google_drive/sign_in.hpp"

#include "common/http_client.hpp"
#include "common/json_writer.hpp"
#include "common/text.hpp"
#include "db/database.hpp"
#include "db/settings/settings.hpp"
#include "google_drive/cloud_settings.hpp"
#include "google_drive/pkce.hpp"
#include "google_drive/provider_replies.hpp"
#include "platform/url_opener.hpp"

namespace quorlane::google_drive {
namespace {

constexpr std::chrono::seconds kTokenTimeout{20};
constexpr std::chrono::seconds kUserInfoTimeout{15};
constexpr std::string_view kDefaultName = "Google User";

bool is_blank(std::string_view s) { return text::trim(s).empty(); }

// The custom value when given and not blank, else the stored one when not empty, else the
// built-in one.
std::string choose_credential(const std::optional<std::string>& custom, db::Database& db,
                              std::string_view key, const std::string& builtin) {
  // A custom value is returned as given, untrimmed; e.g. a custom "  " with an empty stored value
  // falls through to the built-in one.
  if (custom && !is_blank(*custom)) return *custom;
  std::string stored = db::get_setting(*db.conn, key, "");
  return stored.empty() ? builtin : stored;
}

std::string missing_drive_scope(std::string_view scope) {
  return "Tài khoản Google chưa cấp quyền Google Drive (các quyền đã cấp: " + std::string(scope) +
         "). Vui lòng kiểm tra lại Scopes trong Google Cloud Console và đảm bảo đã tích chọn cấp "
         "quyền Drive khi đăng nhập.";
}

Result<TokenResponse> exchange_code(const SignInContext& context, std::string_view client_id,
                                    std::string_view secret, std::string_view code,
                                    std::string_view verifier) {
  http::Request request;
  request.method = "POST";
  request.url = context.cloud->endpoints.token_base + "/token";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  // The token request's redirect URI has to repeat the one in the consent URL for the same port,
  // which is why both come from redirect_uri.
  const std::string redirect = redirect_uri(context.port);
  // A blank secret, such as a stored one made of spaces, is swapped for the built-in secret only
  // here in the form; the chosen value is still what gets stored.
  request.body = http::form_encode({
      {"client_id", client_id},
      {"code", code},
      {"code_verifier", verifier},
      {"redirect_uri", redirect},
      {"grant_type", "authorization_code"},
      {"client_secret", is_blank(secret) ? context.cloud->builtin_client_secret : secret},
  });
  request.timeout = kTokenTimeout;
  auto reply = http::send(request);
  if (!reply) {
    const http::Error& error = reply.error();
    // Status failures carry the provider's body and a missing reply is a network failure; any
    // other kind is reported as a token decoding failure, as is a body that read_token_response
    // rejects.
    if (error.kind == http::ErrorKind::kStatus) {
      return fail("Lỗi xác thực với Google OAuth2 (HTTP " + std::to_string(error.status) +
                  "): " + error.body);
    }
    if (error.kind == http::ErrorKind::kNoResponse) {
      return fail("Lỗi kết nối mạng đến Google OAuth2: " + error.description);
    }
    return fail("Lỗi giải mã token từ Google: " + error.description);
  }
  auto token = read_token_response(reply->body);
  if (!token) return fail("Lỗi giải mã token từ Google: " + token.error());
  return token;
}

Result<UserInfoResponse> fetch_user_info(const SignInContext& context,
                                         std::string_view access_token) {
  http::Request request;
  request.url = context.cloud->endpoints.api_base + "/oauth2/v2/userinfo";
  request.headers = {{"Authorization", "Bearer " + std::string(access_token)}};
  request.timeout = kUserInfoTimeout;
  auto reply = http::send(request);
  if (!reply) {
    // Only an unreadable body is reported as a decoding failure; every other send error gets the
    // could-not-fetch text.
    if (reply.error().kind == http::ErrorKind::kBodyUnreadable) {
      return fail("Lỗi giải mã thông tin userinfo: " + reply.error().description);
    }
    return fail("Không thể lấy thông tin người dùng Google: " + reply.error().description);
  }
  auto info = read_user_info(reply->body);
  if (!info) return fail("Lỗi giải mã thông tin userinfo: " + info.error());
  return info;
}

Result<void> store_sign_in(db::Database& db, const GoogleAuthResult& result,
                           std::string_view client_id, std::string_view secret) {
  // Written one setting at a time in this order; the first failed write stops the loop and is
  // returned, and the keys after it are not written. The picture is written only when the provider
  // gave one.
  std::vector<std::pair<std::string_view, std::string_view>> writes = {
      {kRefreshTokenKey, result.refresh_token},
      {kUserEmailKey, result.email},
      {kUserNameKey, result.name},
  };
  if (result.picture) writes.emplace_back(kUserPictureKey, *result.picture);
  writes.emplace_back(kClientIdKey, client_id);
  writes.emplace_back(kClientSecretKey, secret);
  for (const auto& [key, value] : writes) {
    if (auto written = db::set_setting(*db.conn, key, value); !written) return written;
  }
  return {};
}

// Sends the browser to `url` and waits for the provider's redirect. The listener is up before
// the browser is sent, so that a quick redirect cannot find the port closed and a second sign-in
// fails before it opens a useless tab; it is closed on return, so that a retry can bind at once
// while this sign-in still talks to the provider.
Result<std::string> receive_code(const SignInContext& context, const std::string& url,
                                 std::string_view state) {
  auto listener = LoopbackListener::bind(context.port);
  if (!listener) {
    return fail("Không thể mở cổng " + std::to_string(context.port) +
                " để nhận phản hồi từ Google: " + listener.error());
  }
  // A browser that cannot be opened is no reason to stop: the user may open the page by hand.
  if (context.opener != nullptr) (void)context.opener->open(url);
  return listener->wait_for_code(state, context.clock, context.abandoned);
}

}  // namespace

std::string redirect_uri(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port) + std::string(kCallbackPath);
}

std::string consent_url(const ProviderEndpoints& endpoints, std::string_view client_id,
                        std::uint16_t port, std::string_view challenge, std::string_view state) {
  // Only the client id is percent-encoded: the redirect URI is fixed text plus a port, and the
  // challenge and state are base64url, whose characters need no escaping in a query.
  std::string url = endpoints.auth_base + "/o/oauth2/v2/auth";
  url += "?client_id=" + http::percent_encode(client_id);
  url += "&redirect_uri=" + redirect_uri(port);
  url += "&response_type=code";
  url += "&scope=" + std::string(kDriveAppDataScope) + "%20" + std::string(kDriveFileScope) +
         "%20email%20profile";
  url += "&code_challenge=" + std::string(challenge);
  url += "&code_challenge_method=S256";
  // With the provider, offline access asks for a refresh token, and the forced consent prompt
  // makes it issue one again on a repeated sign-in; google_sign_in fails without one.
  url += "&access_type=offline";
  url += "&prompt=consent";
  url += "&state=" + std::string(state);
  return url;
}

Result<GoogleAuthResult> google_sign_in(const SignInContext& context, db::Database& db,
                                        const std::optional<std::string>& custom_client_id,
                                        const std::optional<std::string>& custom_client_secret) {
  const CloudConfig& cloud = *context.cloud;
  const std::string client_id =
      choose_credential(custom_client_id, db, kClientIdKey, cloud.builtin_client_id);
  const std::string secret =
      choose_credential(custom_client_secret, db, kClientSecretKey, cloud.builtin_client_secret);
  // Two independent 32-byte draws: the verifier for the token request, and the state that
  // wait_for_code compares with the callback's.
  auto verifier = random_token();
  if (!verifier) return fail(std::move(verifier.error()));
  auto state = random_token();
  if (!state) return fail(std::move(state.error()));

  auto code = receive_code(
      context,
      consent_url(cloud.endpoints, client_id, context.port, code_challenge(*verifier), *state),
      *state);
  if (!code) return fail(std::move(code.error()));

  auto token = exchange_code(context, client_id, secret, *code, *verifier);
  if (!token) return fail(std::move(token.error()));
  // An absent scope is accepted; a reported one must contain "drive" somewhere, so "email profile
  // openid" fails and the message lists those scopes.
  if (token->scope && token->scope->find("drive") == std::string::npos) {
    return fail(missing_drive_scope(*token->scope));
  }
  if (!token->refresh_token) {
    return fail("Google không trả về refresh_token (Vui lòng hủy liên kết và đăng nhập lại)");
  }
  auto info = fetch_user_info(context, token->access_token);
  if (!info) return fail(std::move(info.error()));

  // A missing email or name falls back to kPlaceholderEmail or "Google User"; the picture stays
  // optional.
  GoogleAuthResult result{info->email.value_or(std::string(kPlaceholderEmail)),
                          info->name.value_or(std::string(kDefaultName)), info->picture,
                          *token->refresh_token};
  if (auto stored = store_sign_in(db, result, client_id, secret); !stored) {
    return fail(std::move(stored.error()));
  }
  return result;
}

std::string google_auth_result_json(const GoogleAuthResult& result) {
  std::string out;
  json::Writer w(out);
  // The refresh token member is always written as an empty string, so this JSON never carries the
  // stored token.
  w.begin_object()
      .member("email", result.email)
      .member("name", result.name)
      .member("picture", result.picture)
      .member("refresh_token", std::string_view())
      .end_object();
  return out;
}

}  // namespace quorlane::google_drive
