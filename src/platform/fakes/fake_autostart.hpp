#pragma once
// An autostart entry held in memory, for tests and the harness; it can be told to fail writing.
// Thread: any; one mutex around its state.
#include <mutex>
#include <optional>
#include <string>

#include "platform/autostart.hpp"

namespace quorlane::platform {

class FakeAutostart final : public Autostart {
 public:
  bool is_enabled() const override {
    std::lock_guard lock(mutex_);
    return enabled_;
  }
  Result<void> set_enabled(bool enabled) override {
    std::lock_guard lock(mutex_);
    ++writes_;
    if (enabled && error_) return fail(*error_);
    enabled_ = enabled;
    return {};
  }
  // Makes the next writes that enable the entry fail with `error` (none: succeed again).
  void fail_with(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
  }
  // Calls of set_enabled() so far.
  [[nodiscard]] int writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  mutable std::mutex mutex_;
  bool enabled_ = false;
  int writes_ = 0;
  std::optional<std::string> error_;
};

}  // namespace quorlane::platform
