#pragma once
// The name of this machine, written into every interval and every upload. It is computed once, on
// first use, from the first source that gives a non-blank name: the environment variables
// "COMPUTERNAME" and "HOSTNAME", the file "/etc/hostname", the "hostname" command, else
// "Desktop-PC". Thread: any; the first caller computes, later callers copy the stored text.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorlane::tracker {

// Where the device name may come from; each source answers nothing when it fails.
struct DeviceNameSources {
  // Value of an environment variable; nothing when it is unset.
  std::function<std::optional<std::string>(const char* name)> environment;
  // Whole content of a file; nothing when it cannot be read.
  std::function<std::optional<std::string>(const char* path)> read_file;
  // Standard output of a command run without arguments and without a shell; nothing when it
  // cannot start or does not exit with status 0.
  std::function<std::optional<std::string>(const char* program)> run_command;
};

// The sources of the real system.
[[nodiscard]] DeviceNameSources system_device_name_sources();

// Computes the name from `sources`, following the fallback chain. Never fails.
[[nodiscard]] std::string init_device_name(const DeviceNameSources& sources);

// Computes the name from the system's sources.
[[nodiscard]] std::string init_device_name();

// The process-wide device name, computed by `init_device_name()` on first use and never changed.
[[nodiscard]] std::string device_name();

}  // namespace quorlane::tracker
