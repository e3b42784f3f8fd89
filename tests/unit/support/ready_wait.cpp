#include "support/ready_wait.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace quorlane::testing {

std::chrono::milliseconds ready_wait(std::chrono::milliseconds wait) {
  const char* text = std::getenv("QUORLANE_TIMEOUT_SCALE");
  if (text == nullptr) return wait;
  const std::string_view value(text);
  int scale = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  if (error != std::errc{} || end != value.data() + value.size() || scale < 1) return wait;
  return wait * scale;
}

}  // namespace quorlane::testing
