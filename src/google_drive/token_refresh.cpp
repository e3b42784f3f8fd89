#include "google_drive/token_refresh.hpp"

#include "common/http_client.hpp"
#include "common/text.hpp"
#include "db/database.hpp"
#include "db/settings/settings.hpp"
#include "google_drive/cloud_settings.hpp"
#include "google_drive/google_status.hpp"
#include "google_drive/provider_replies.hpp"

namespace quorlane::google_drive {
namespace {

constexpr std::chrono::seconds kRefreshTimeout{20};

std::string missing_drive_scope(std::string_view scope) {
  return "Token Google thiếu quyền Google Drive (các quyền hiện có: " + std::string(scope) +
         "). Vui lòng nhấn 'Ngắt kết nối' và đăng nhập lại để cấp quyền Drive.";
}

}  // namespace

Result<std::string> refresh_google_access_token(const CloudConfig& cloud,
                                                std::string_view client_id,
                                                std::optional<std::string_view> client_secret,
                                                std::string_view refresh_token, Deadline deadline) {
  const std::string_view secret = client_secret && !text::trim(*client_secret).empty()
                                      ? *client_secret
                                      : std::string_view(cloud.builtin_client_secret);
  http::Request request;
  request.method = "POST";
  request.url = cloud.endpoints.token_base + "/token";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = http::form_encode({{"client_id", client_id},
                                    {"refresh_token", refresh_token},
                                    {"grant_type", "refresh_token"},
                                    {"client_secret", secret}});
  request.timeout = limit_by(kRefreshTimeout, deadline);
  auto reply = http::send(request);
  if (!reply) {
    const http::Error& error = reply.error();
    if (error.kind == http::ErrorKind::kStatus) {
      return fail("Lỗi làm mới token Google (HTTP " + std::to_string(error.status) +
                  "): " + error.body);
    }
    if (error.kind == http::ErrorKind::kNoResponse) {
      return fail("Lỗi kết nối làm mới token Google: " + error.description);
    }
    return fail("Lỗi phân tích token phản hồi: " + error.description);
  }
  auto token = read_token_response(reply->body);
  if (!token) return fail("Lỗi phân tích token phản hồi: " + token.error());
  if (token->scope && token->scope->find("drive") == std::string::npos) {
    return fail(missing_drive_scope(*token->scope));
  }
  return std::move(token->access_token);
}

Result<std::string> drive_access_token(db::Database& db, const CloudConfig& cloud,
                                       const SignedOutTexts& texts, Deadline deadline) {
  const GoogleStatus status = read_google_status(db);
  if (!status.is_connected) return fail(std::string(texts.not_connected));
  const std::string client_id = status.client_id.value_or(cloud.builtin_client_id);
  std::string secret = db::get_setting(*db.conn, kClientSecretKey, "");
  if (secret.empty()) secret = cloud.builtin_client_secret;
  const std::string refresh_token = db::get_setting(*db.conn, kRefreshTokenKey, "");
  if (refresh_token.empty()) return fail(std::string(texts.no_refresh_token));
  return refresh_google_access_token(cloud, client_id, secret, refresh_token, deadline);
}

}  // namespace quorlane::google_drive
