#include "app/enroll_command_line.hpp"

#include <ostream>
#include <string_view>

#include "common/text.hpp"
#include "tracker/device_name.hpp"

namespace quorlane::app {
namespace {

constexpr std::string_view kOptionUsage =
    "Usage: quorlane enroll --server <url> [--token <tok>] [--name <device>] [--org <org>] "
    "[--allow-pause]";
constexpr std::string_view kPositionalUsage =
    "Usage: quorlane --enroll <server_url> <employee_token> <organization_name> [--allow-pause]";

// The field an option with a value sets, or none for an argument that is no such option.
std::optional<std::string>* value_option(enterprise::EnrollmentRequest& request,
                                         std::optional<std::string>& server, std::string_view arg) {
  if (arg == "--server" || arg == "-s") return &server;
  if (arg == "--token" || arg == "-t") return &request.token;
  if (arg == "--name" || arg == "-n" || arg == "--device") return &request.device_name;
  if (arg == "--org" || arg == "-o") return &request.organization_name;
  return nullptr;
}

CommandLine parse_option_form(std::span<const std::string> args) {
  enterprise::EnrollmentRequest request;
  std::optional<std::string> server;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--allow-pause") {
      request.allow_pause = true;
    } else if (auto* field = value_option(request, server, arg)) {
      // An option at the very end leaves its field absent; that is not an error.
      if (i + 1 == args.size()) break;
      *field = args[++i];
    } else {
      return EnrollUsageError{"Unknown option '" + arg + "'. " + std::string(kOptionUsage)};
    }
  }
  if (!server || text::trim(*server).empty()) {
    return EnrollUsageError{"Missing --server <url>. " + std::string(kOptionUsage)};
  }
  request.server_url = *server;
  return EnrollCommand{std::move(request)};
}

CommandLine parse_positional_form(std::span<const std::string> args) {
  if (args.size() < 5) return EnrollUsageError{std::string(kPositionalUsage)};
  enterprise::EnrollmentRequest request;
  request.server_url = args[2];
  request.token = args[3];
  request.organization_name = args[4];
  request.allow_pause = args.size() > 5 && (args[5] == "true" || args[5] == "--allow-pause");
  return EnrollCommand{std::move(request)};
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string> args) {
  if (args.size() < 2) return StartProgram{};
  if (args[1] == "enroll") return parse_option_form(args);
  if (args[1] == "--enroll") return parse_positional_form(args);
  return StartProgram{};
}

std::optional<int> run_enroll_command_line(std::span<const std::string> args,
                                           const enterprise::ConfigPlaces& places,
                                           std::ostream& out, std::ostream& err) {
  const CommandLine line = parse_command_line(args);
  if (std::holds_alternative<StartProgram>(line)) return std::nullopt;
  if (const auto* usage = std::get_if<EnrollUsageError>(&line)) {
    err << usage->message << '\n';
    return 1;
  }
  const auto& request = std::get<EnrollCommand>(line).request;
  auto enrolled = enterprise::enroll_enterprise(places, request, tracker::device_name());
  if (!enrolled) {
    // The error may quote the server: its control characters must not reach the terminal.
    err << "Failed to enroll enterprise: " << text::escape_control(enrolled.error()) << '\n';
    return 1;
  }
  out << "Enterprise configuration saved successfully to: " << enrolled->path << '\n'
      << "Organization: " << text::escape_control(enrolled->organization_name) << '\n'
      << "Server URL: " << request.server_url << '\n'
      << "Device Token: " << enterprise::mask_token(enrolled->token) << '\n';
  return 0;
}

}  // namespace quorlane::app
