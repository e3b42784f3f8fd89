/*
 * Resolves the local folder from XDG_DATA_HOME and the roaming one from XDG_CONFIG_HOME, falling
 * back to fixed folders below HOME. Unset or relative values are skipped, and with neither usable
 * the folder is none.
 */
#include "platform/linux_known_folders.hpp"

#include <cstdlib>

namespace quorlane::platform {
namespace {

std::optional<std::filesystem::path> absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::filesystem::path path(value);
  // A relative value such as "share" counts as unset, so the HOME fallback is tried instead.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// The XDG variable when it is absolute, else the fallback below $HOME.
std::optional<std::filesystem::path> xdg_folder(const char* variable, const char* below_home) {
  if (auto path = absolute_variable(variable)) return path;
  // With HOME set to /home/u and XDG_DATA_HOME unset, the local folder comes out as
  // /home/u/.local/share.
  if (auto home = absolute_variable("HOME")) return *home / below_home;
  return std::nullopt;
}

class LinuxKnownFolders final : public KnownFolders {
 public:
  std::optional<std::filesystem::path> local_app_data() const override {
    return xdg_folder("XDG_DATA_HOME", ".local/share");
  }
  std::optional<std::filesystem::path> roaming_app_data() const override {
    return xdg_folder("XDG_CONFIG_HOME", ".config");
  }
};

}  // namespace

std::unique_ptr<KnownFolders> make_linux_known_folders() {
  return std::make_unique<LinuxKnownFolders>();
}

}  // namespace quorlane::platform
