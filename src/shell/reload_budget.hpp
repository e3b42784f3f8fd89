#pragma once
// How often the window may load its page again after the web process ended: a web process that
// dies at once every time would otherwise be restarted in a loop, each start costing a new
// process and a blank window.
// Thread: one thread at a time (the GTK main thread in the program).
#include <cstddef>
#include <cstdint>
#include <deque>

namespace quorlane::shell {

class ReloadBudget {
 public:
  // At most `count` reloads within any span of `window_ms` milliseconds.
  ReloadBudget(std::size_t count, std::int64_t window_ms) : count_(count), window_ms_(window_ms) {}

  // Whether a reload may happen at `now_ms` (a monotonic reading); one that may is counted.
  // A refused one is not counted.
  [[nodiscard]] bool take(std::int64_t now_ms);

 private:
  std::size_t count_;
  std::int64_t window_ms_;
  std::deque<std::int64_t> taken_;  // the counted reloads still within the window, oldest first
};

}  // namespace quorlane::shell
