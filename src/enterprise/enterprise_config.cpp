#include "enterprise/enterprise_config.hpp"

#include <sys/stat.h>

#include <expected>
#include <vector>

#include "common/file_util.hpp"
#include "common/json_decode.hpp"
#include "common/json_reader.hpp"
#include "common/json_writer.hpp"
#include "common/text.hpp"
#include "platform/known_folders.hpp"
#include "platform/platform.hpp"

namespace quorlane::enterprise {
namespace {

constexpr std::string_view kFileName = "enterprise.json";
constexpr std::string_view kProductFolder = "Quorlane";

using Config = EnterpriseConfig;
constexpr json::FieldSpec<Config> kFields[] = {
    {"server_url",
     json::field_decoder<Config, std::string, &Config::server_url, json::decode_string>},
    {"employee_token",
     json::field_decoder<Config, std::string, &Config::employee_token, json::decode_string>},
    {"organization_name",
     json::field_decoder<Config, std::string, &Config::organization_name, json::decode_string>},
    {"sync_interval_seconds",
     json::field_decoder<Config, std::uint64_t, &Config::sync_interval_seconds, json::decode_u64>,
     false},
    {"allow_pause", json::field_decoder<Config, bool, &Config::allow_pause, json::decode_bool>,
     false},
};
constexpr json::RecordSpec<Config> kSpec{"EnterpriseConfig", kFields};

struct Candidate {
  std::filesystem::path path;
  files::Trust trust;
};

std::vector<Candidate> candidates(const ConfigPlaces& places) {
  std::vector<Candidate> out;
  if (places.executable_folder) {
    out.push_back({*places.executable_folder / kFileName, files::Trust::kShared});
  }
  if (places.current_folder) {
    out.push_back({*places.current_folder / kFileName, files::Trust::kShared});
  }
  for (const auto& known : {places.local_app_data, places.roaming_app_data}) {
    if (known) out.push_back({*known / kProductFolder / kFileName, files::Trust::kAny});
  }
  return out;
}

// The configuration a candidate holds, or why it holds none: a problem text for the user, or
// none for a file that is simply absent or unusable.
std::expected<Config, std::optional<std::string>> read_candidate(const Candidate& candidate) {
  const auto content =
      files::read_file_within(candidate.path, candidate.trust, kMaxConfigFileBytes);
  if (!content && content.error() == files::ReadFault::kTooLarge) {
    return std::unexpected("The enterprise configuration " +
                           text::to_valid_utf8(candidate.path.string()) +
                           " is larger than 1 MiB and is not used");
  }
  const std::unexpected<std::optional<std::string>> unusable(std::nullopt);
  if (!content || !text::is_valid_utf8(*content)) return unusable;
  const auto parsed = json::parse_strict(*content);
  if (!parsed) return unusable;
  auto config = json::decode_record(*parsed, kSpec);
  if (!config) return unusable;
  if (text::trim(config->server_url).empty() || text::trim(config->employee_token).empty()) {
    return unusable;
  }
  if (!check_config_texts(config->server_url, config->employee_token, config->organization_name)) {
    return unusable;
  }
  return std::move(*config);
}

Result<void> check_text(std::string_view what, std::string_view value, std::size_t limit) {
  if (!text::is_valid_utf8(value)) return fail("The " + std::string(what) + " is not valid UTF-8");
  if (value.size() > limit) {
    return fail("The " + std::string(what) + " is longer than " + std::to_string(limit) + " bytes");
  }
  return {};
}

}  // namespace

Result<void> check_config_texts(std::string_view server_url, std::string_view employee_token,
                                std::string_view organization_name) {
  if (auto checked = check_text("server address", server_url, kMaxFieldBytes); !checked) {
    return checked;
  }
  if (auto checked = check_text("employee token", employee_token, kMaxTokenBytes); !checked) {
    return checked;
  }
  return check_text("organization name", organization_name, kMaxFieldBytes);
}

ConfigPlaces config_places(const platform::Platform& platform) {
  ConfigPlaces places;
  if (platform.executable && platform.executable->has_parent_path()) {
    places.executable_folder = platform.executable->parent_path();
  }
  std::error_code error;
  auto current = std::filesystem::current_path(error);
  if (!error) places.current_folder = std::move(current);
  places.local_app_data = platform.folders->local_app_data();
  places.roaming_app_data = platform.folders->roaming_app_data();
  return places;
}

ConfigSearch find_enterprise_config(const ConfigPlaces& places) {
  ConfigSearch search;
  for (const auto& candidate : candidates(places)) {
    auto config = read_candidate(candidate);
    if (config) {
      search.config = std::move(*config);
      break;
    }
    if (!search.problem) search.problem = std::move(config.error());
  }
  return search;
}

std::optional<EnterpriseConfig> load_enterprise_config(const ConfigPlaces& places) {
  return find_enterprise_config(places).config;
}

std::string write_enterprise_config(const EnterpriseConfig& config) {
  std::string out = "{\n  \"server_url\": ";
  json::append_string(out, config.server_url);
  out += ",\n  \"employee_token\": ";
  json::append_string(out, config.employee_token);
  out += ",\n  \"organization_name\": ";
  json::append_string(out, config.organization_name);
  out += ",\n  \"sync_interval_seconds\": " + std::to_string(config.sync_interval_seconds);
  out += ",\n  \"allow_pause\": ";
  out += config.allow_pause ? "true" : "false";
  out += "\n}";
  return out;
}

Result<std::string> save_enterprise_config(const ConfigPlaces& places, std::string_view server_url,
                                           std::string_view employee_token,
                                           std::string_view organization_name,
                                           std::optional<bool> allow_pause) {
  const std::string_view server = text::trim(server_url);
  const std::string_view token = text::trim(employee_token);
  const std::string_view organization = text::trim(organization_name);
  if (auto checked = check_config_texts(server, token, organization); !checked) {
    return fail(std::move(checked.error()));
  }
  const auto& known = places.local_app_data ? places.local_app_data : places.roaming_app_data;
  std::filesystem::path target(kFileName);
  if (known) {
    const auto folder = *known / kProductFolder;
    if (auto made = files::create_private_folders(folder); !made) {
      return fail("Failed to create directory: " + made.error());
    }
    target = folder / kFileName;
  }
  const EnterpriseConfig config{std::string(server), std::string(token), std::string(organization),
                                300, allow_pause.value_or(false)};
  if (auto written = files::write_file_atomic(target, write_enterprise_config(config), 0600);
      !written) {
    return fail("Failed to write enterprise.json: " + written.error());
  }
  return target.string();
}

}  // namespace quorlane::enterprise
