#pragma once
// The enterprise configuration file "enterprise.json": whether this device reports to an
// organisation, and how. It is read afresh at every use from four places in order (beside the
// executable, the current folder, then "Quorlane" under the local and the roaming application-data
// folders) and written, atomically and with mode 0600, only into the application-data folder.
// A file in the first two places counts only when it is this user's or root's (an administrator's
// deployment), is no link, and no one else can write it, since anyone may be able to put a file
// there; it is opened without waiting, so a FIFO of that name cannot hang the reader.
// Thread: any; nothing is cached and no lock is taken.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace quorlane::platform {
struct Platform;
}

namespace quorlane::enterprise {

struct EnterpriseConfig {
  std::string server_url;
  std::string employee_token;
  std::string organization_name;
  std::uint64_t sync_interval_seconds = 300;
  bool allow_pause = false;

  bool operator==(const EnterpriseConfig&) const = default;
};

// The folders the file is looked for in; an unknown one is left out.
struct ConfigPlaces {
  std::optional<std::filesystem::path> executable_folder;
  std::optional<std::filesystem::path> current_folder;
  std::optional<std::filesystem::path> local_app_data;    // the known folder itself
  std::optional<std::filesystem::path> roaming_app_data;  // the known folder itself
};

// Longest employee token and longest text of any other field, in bytes: a larger value could only
// come from a faulty or hostile server, and each upload would carry it.
inline constexpr std::size_t kMaxTokenBytes = std::size_t{8} * 1024;
inline constexpr std::size_t kMaxFieldBytes = std::size_t{64} * 1024;

// Whether the three texts can stand in the file so that it reads back: each valid UTF-8 and no
// longer than its limit. Both the writer and the reader apply it. Errors: "The server address is
// not valid UTF-8", "The employee token is longer than 8192 bytes" and the like.
[[nodiscard]] Result<void> check_config_texts(std::string_view server_url,
                                              std::string_view employee_token,
                                              std::string_view organization_name);

// The places of this process: the executable's folder (when known), the current folder as it is
// now, and the platform's application-data folders.
[[nodiscard]] ConfigPlaces config_places(const platform::Platform& platform);

// The largest file read as a configuration; a larger one is passed over unread, so that a huge
// file cannot cost every reader its time and memory.
inline constexpr std::size_t kMaxConfigFileBytes = std::size_t{1} << 20;

// What the search for the configuration met.
struct ConfigSearch {
  std::optional<EnterpriseConfig> config;  // the first usable one in place order
  // Why a file before it (or any file, when none is usable) was not used, when the user should
  // learn it: "The enterprise configuration <path> is larger than 1 MiB and is not used".
  std::optional<std::string> problem;
};

// The first usable configuration in place order. A candidate that is missing, unreadable, larger
// than kMaxConfigFileBytes, not valid UTF-8, not a valid configuration (object of the five keys or
// array of three to five values), whose server address or token is blank, or whose texts fail
// check_config_texts, is passed over. Never fails.
[[nodiscard]] ConfigSearch find_enterprise_config(const ConfigPlaces& places);

// find_enterprise_config's configuration, or none (the device is not enrolled).
[[nodiscard]] std::optional<EnterpriseConfig> load_enterprise_config(const ConfigPlaces& places);

// Writes a configuration of the three texts (trimmed), interval 300 and `allow_pause` (false when
// none) to "Quorlane/enterprise.json" under the local application-data folder, else the roaming
// one, else to the relative "enterprise.json"; answers that path. Errors: those of
// check_config_texts (nothing is written), "Failed to create directory: <os text>" and "Failed to
// write enterprise.json: <os text>".
[[nodiscard]] Result<std::string> save_enterprise_config(const ConfigPlaces& places,
                                                         std::string_view server_url,
                                                         std::string_view employee_token,
                                                         std::string_view organization_name,
                                                         std::optional<bool> allow_pause);

// The file's written form: a pretty-printed object of the five keys, no final line break.
[[nodiscard]] std::string write_enterprise_config(const EnterpriseConfig& config);

}  // namespace quorlane::enterprise
