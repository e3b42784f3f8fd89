// The window's page reloads after its web process ended: three within any minute, counted on a
// sliding window rather than per calendar minute, so that a process dying at once every time
// stops being restarted.
#include "shell/reload_budget.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quorlane::shell {
namespace {

constexpr std::int64_t kMinute = 60'000;

TEST(ReloadBudgetTest, AllowsThreeWithinAnyMinute) {
  struct Attempt {
    std::int64_t at_ms;
    bool allowed;
  };
  const std::vector<std::vector<Attempt>> cases = {
      // A burst: the fourth is refused, and refusals keep being refused within the minute.
      {{0, true}, {10, true}, {20, true}, {30, false}, {kMinute - 1, false}},
      // The oldest leaves the window exactly a minute after it: one more is allowed, then not.
      {{0, true}, {10, true}, {20, true}, {kMinute, true}, {kMinute + 9, false}},
      // Spread out, every reload is allowed however many there are.
      {{0, true}, {25'000, true}, {50'000, true}, {75'000, true}, {100'000, true}, {125'000, true}},
      // Refused attempts are not counted: they do not push the next allowed one further away.
      {{0, true}, {1, true}, {2, true}, {59'000, false}, {kMinute, true}, {kMinute + 1, true}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    ReloadBudget budget(3, kMinute);
    for (const auto& attempt : cases[i]) {
      EXPECT_EQ(budget.take(attempt.at_ms), attempt.allowed) << "at " << attempt.at_ms;
    }
  }
}

}  // namespace
}  // namespace quorlane::shell
