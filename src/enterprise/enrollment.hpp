#pragma once
// Enrolment: putting this device into enterprise mode by writing "enterprise.json", with a token
// given by the administrator or one that the organisation's server issues at registration.
// Thread: any; the registration request blocks for up to 10 s to connect and fails after 20 s
// without a byte from the server, however long a server that keeps sending takes in all.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "enterprise/enterprise_config.hpp"

namespace quorlane::enterprise {

struct EnrollmentRequest {
  std::string server_url;  // as typed; trailing "/" characters are removed before use
  std::optional<std::string> token;
  std::optional<std::string> device_name;
  std::optional<std::string> organization_name;
  bool allow_pause = false;
};

struct EnrollmentResult {
  std::string path;               // the written configuration file
  std::string organization_name;  // as chosen, before the writer trims it
  std::string token;              // as saved (trimmed)
};

// How long the registration may take to connect, and may go without a byte from the server
// (header bytes count one by one). The whole request has no limit.
struct RegistrationLimits {
  std::chrono::milliseconds connect{10'000};
  std::chrono::milliseconds read{20'000};
};

// Saves the configuration at once when a non-blank token is given; otherwise registers with the
// server, which must answer `success` true and a non-blank `token`. Before any request, the typed
// texts must pass check_config_texts (the device name must be valid UTF-8 and no longer than the
// other texts). Errors: those of check_config_texts, "The device name is not valid UTF-8", "The
// device name is longer than 65536 bytes", "Failed to reach enrollment server
// <address>: <client text>", "Invalid JSON response from server: <reading error>" (a body that
// is not JSON, cut short or stalled), the reply's `error` or `message` text, "Enrollment rejected
// by server", "The employee token contains a control character", and the writer's texts. Texts
// that come from the server are returned as they are: escape them before showing them.
[[nodiscard]] Result<EnrollmentResult> enroll_enterprise(const ConfigPlaces& places,
                                                         const EnrollmentRequest& request,
                                                         std::string_view this_device_name,
                                                         const RegistrationLimits& limits = {});

// The token as it may be shown: up to three bytes at each end around "***", cut only at
// character boundaries, and "******" for a token of six bytes or fewer. The rest is never shown.
[[nodiscard]] std::string mask_token(std::string_view token);

}  // namespace quorlane::enterprise
