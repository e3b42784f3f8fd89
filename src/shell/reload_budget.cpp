#include "shell/reload_budget.hpp"

namespace quorlane::shell {

// Expired entries leave first. With count 3 and a window of 10000, takes at 0, 1000 and 2000
// succeed, one at 9000 is refused, and one at 10000 succeeds because the 0 entry has expired.
bool ReloadBudget::take(std::int64_t now_ms) {
  while (!taken_.empty() && now_ms - taken_.front() >= window_ms_) taken_.pop_front();
  if (taken_.size() >= count_) return false;
  taken_.push_back(now_ms);
  return true;
}

}  // namespace quorlane::shell
