#include "enterprise/enrollment.hpp"

#include "common/clock.hpp"
#include "common/http_client.hpp"
#include "common/json_reader.hpp"
#include "common/json_writer.hpp"
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "db/intervals/interval_row.hpp"
#include "enterprise/upload_request.hpp"

namespace quorlane::enterprise {
namespace {

constexpr std::string_view kRegisterPath = "/api/v1/enrollment/register";
constexpr std::string_view kRejected = "Enrollment rejected by server";
constexpr std::string_view kDefaultOrganization = "Enterprise Organization";

bool is_blank(const std::optional<std::string>& text) { return !text || text::trim(*text).empty(); }

// Members in ascending byte order of their keys, as the server expects them.
std::string registration_body(std::string_view device_name, std::int32_t offset_minutes) {
  std::string out;
  json::Writer(out)
      .begin_object()
      .member("client_version", kClientVersion)
      .member("device_name", device_name)
      .member("os_platform", db::kRecordingPlatform)
      .member("utc_offset_minutes", offset_minutes)
      .end_object();
  return out;
}

// The rejection text of a reply that did not issue a token.
std::string rejection(const json::Value& reply) {
  if (!reply.is_object()) return std::string(kRejected);
  if (const auto* error = json::find_member(reply, "error")) {
    return error->is_string() ? error->get<std::string>() : std::string(kRejected);
  }
  const auto* message = json::find_member(reply, "message");
  if (message != nullptr && message->is_string()) return message->get<std::string>();
  return std::string(kRejected);
}

struct Registration {
  std::string token;
  std::optional<std::string> organization_name;
};

Result<Registration> register_device(std::string_view server_url, std::string_view device_name,
                                     const RegistrationLimits& limits) {
  http::Request request;
  request.method = "POST";
  request.url = server_address(server_url, kRegisterPath);
  request.headers = {{"Content-Type", "application/json"}};
  request.body =
      registration_body(device_name, utc_offset_minutes(SystemClock::instance().now_ms()));
  // A server that keeps sending is waited for, however slowly its reply comes.
  request.timeout = std::nullopt;
  request.connect_timeout = limits.connect;
  request.read_timeout = limits.read;
  auto reply = http::send(request);
  if (!reply && reply.error().kind == http::ErrorKind::kBodyUnreadable) {
    return fail("Invalid JSON response from server: " + reply.error().description);
  }
  if (!reply) {
    const auto& error = reply.error();
    const std::string detail = error.kind == http::ErrorKind::kStatus
                                   ? "status code " + std::to_string(error.status)
                                   : error.description;
    return fail("Failed to reach enrollment server " + request.url + ": " + detail);
  }
  auto parsed = json::parse_strict(reply->body);
  if (!parsed) {
    return fail("Invalid JSON response from server: Failed to read JSON: " + parsed.error());
  }
  const json::Value& body = *parsed;
  const auto* success = body.is_object() ? json::find_member(body, "success") : nullptr;
  const auto* token = body.is_object() ? json::find_member(body, "token") : nullptr;
  const bool accepted = success != nullptr && success->is_boolean() && success->get<bool>() &&
                        token != nullptr && token->is_string() &&
                        !text::trim(token->get_ref<const std::string&>()).empty();
  if (!accepted) return fail(rejection(body));
  Registration registration{std::string(text::trim(token->get_ref<const std::string&>())), {}};
  const auto* organization = json::find_member(body, "organization_name");
  if (organization != nullptr && organization->is_string()) {
    registration.organization_name = organization->get<std::string>();
  }
  return registration;
}

// Whether a UTF-8 text may be cut before byte `at`.
bool is_boundary(std::string_view text, std::size_t at) {
  return at == 0 || at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// The typed texts, as the file would hold them, before anything is sent or written.
Result<void> check_typed_texts(std::string_view server, const EnrollmentRequest& request) {
  if (auto checked = check_config_texts(text::trim(server), text::trim(request.token.value_or("")),
                                        text::trim(request.organization_name.value_or("")));
      !checked) {
    return checked;
  }
  const std::string device_name = request.device_name.value_or("");
  if (!text::is_valid_utf8(device_name)) return fail("The device name is not valid UTF-8");
  // Sent at registration, and so bounded as the texts the file holds.
  if (device_name.size() > kMaxFieldBytes) {
    return fail("The device name is longer than " + std::to_string(kMaxFieldBytes) + " bytes");
  }
  return {};
}

}  // namespace

Result<EnrollmentResult> enroll_enterprise(const ConfigPlaces& places,
                                           const EnrollmentRequest& request,
                                           std::string_view this_device_name,
                                           const RegistrationLimits& limits) {
  std::string_view server = request.server_url;
  while (server.ends_with('/')) server.remove_suffix(1);
  if (auto checked = check_typed_texts(server, request); !checked) {
    return fail(std::move(checked.error()));
  }

  std::string token;
  std::optional<std::string> server_organization;
  if (!is_blank(request.token)) {
    token = std::string(text::trim(*request.token));
  } else {
    const std::string device = is_blank(request.device_name)
                                   ? std::string(this_device_name)
                                   : std::string(text::trim(*request.device_name));
    auto registration = register_device(server, device, limits);
    if (!registration) return fail(std::move(registration.error()));
    token = std::move(registration->token);
    server_organization = std::move(registration->organization_name);
  }
  // A control character would let the token end the upload's header and start another.
  if (!is_header_safe(token)) return fail("The employee token contains a control character");

  std::string organization;
  if (!is_blank(request.organization_name)) {
    organization = std::string(text::trim(*request.organization_name));
  } else if (server_organization) {
    organization = *server_organization;
  } else {
    organization = std::string(kDefaultOrganization);
  }
  auto path = save_enterprise_config(places, server, token, organization, request.allow_pause);
  if (!path) return fail(std::move(path.error()));
  return EnrollmentResult{std::move(*path), std::move(organization), std::move(token)};
}

std::string mask_token(std::string_view token) {
  constexpr std::size_t kShown = 3;
  if (token.size() <= 2 * kShown) return "******";
  std::size_t head = kShown;
  while (head > 0 && !is_boundary(token, head)) --head;
  std::size_t tail = token.size() - kShown;
  while (tail < token.size() && !is_boundary(token, tail)) ++tail;
  return std::string(token.substr(0, head)) + "***" + std::string(token.substr(tail));
}

}  // namespace quorlane::enterprise
