#include "support/ready_wait.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace quorlane::testing {

namespace {

// The environment's factor, else the one the suites were configured with.
int timeout_scale() {
  const char* text = std::getenv("QUORLANE_TIMEOUT_SCALE");
  if (text == nullptr) return QUORLANE_TIMEOUT_SCALE;
  const std::string_view value(text);
  int scale = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  return error == std::errc{} && end == value.data() + value.size() ? scale : 1;
}

}  // namespace

std::chrono::milliseconds ready_wait(std::chrono::milliseconds wait) {
  return wait * std::max(timeout_scale(), 1);
}

}  // namespace quorlane::testing
