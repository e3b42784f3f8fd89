#pragma once
// A URL opener that records what it was asked to open instead of starting a program.
// Thread: any; one mutex around the record.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/url_opener.hpp"

namespace quorlane::platform {

class FakeUrlOpener final : public UrlOpener {
 public:
  // Addresses handed to the backend (refused ones never get here), in order.
  [[nodiscard]] std::vector<std::string> opened() const;
  // Makes the backend fail with `error`, or succeed again with none.
  void fail_with(std::optional<std::string> error);

 protected:
  Result<void> open_impl(const std::string& url) override;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::optional<std::string> error_;
};

}  // namespace quorlane::platform
