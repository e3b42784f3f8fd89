/*
 * Keeps, under one mutex, the record of URLs handed over and the error to answer with; opened()
 * returns a copy.
 */
#include "platform/fakes/fake_url_opener.hpp"

namespace quorlane::platform {

std::vector<std::string> FakeUrlOpener::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

void FakeUrlOpener::fail_with(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

Result<void> FakeUrlOpener::open_impl(const std::string& url) {
  std::lock_guard lock(mutex_);
  opened_.push_back(url);
  // Recorded first, so failed opens appear too.
  if (error_) return fail(*error_);
  return {};
}

}  // namespace quorlane::platform
