#pragma once
// Application-data folders that say what they are told; for tests and the harness.
// Thread: set the folders before sharing the object; reads are then safe from any thread.
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/known_folders.hpp"

namespace quorlane::platform {

class FakeKnownFolders final : public KnownFolders {
 public:
  FakeKnownFolders() = default;
  // Both folders the same, as the harness's --data-dir makes them.
  explicit FakeKnownFolders(const std::filesystem::path& both) : local_(both), roaming_(both) {}

  void set_local(std::optional<std::filesystem::path> path) { local_ = std::move(path); }
  void set_roaming(std::optional<std::filesystem::path> path) { roaming_ = std::move(path); }

  std::optional<std::filesystem::path> local_app_data() const override { return local_; }
  std::optional<std::filesystem::path> roaming_app_data() const override { return roaming_; }

 private:
  std::optional<std::filesystem::path> local_;
  std::optional<std::filesystem::path> roaming_;
};

}  // namespace quorlane::platform
