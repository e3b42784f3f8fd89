#pragma once
// The user's application-data folders: the local one, where the database lives, and the roaming
// one, used when the local one cannot be determined. Thread: any; implementations keep no state
// that changes.
#include <filesystem>
#include <optional>

namespace quorlane::platform {

class KnownFolders {
 public:
  KnownFolders() = default;
  KnownFolders(const KnownFolders&) = delete;
  KnownFolders& operator=(const KnownFolders&) = delete;
  virtual ~KnownFolders() = default;

  // The local application-data folder (absolute), or nothing when it cannot be determined.
  [[nodiscard]] virtual std::optional<std::filesystem::path> local_app_data() const = 0;
  // The roaming application-data folder (absolute), or nothing when it cannot be determined.
  [[nodiscard]] virtual std::optional<std::filesystem::path> roaming_app_data() const = 0;
};

}  // namespace quorlane::platform
