#include "common/guarded.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace quorlane {
namespace {

// A holder that takes the lock in steps hands it to the threads waiting at the end of a step:
// they write before its next step, every time, and none is left waiting.
TEST(GuardedTest, ThreadsWaitingWhenAStepEndsTakeTheLockBeforeTheNext) {
  Guarded<std::vector<int>> cell;
  constexpr int kSteps = 200;
  constexpr int kWaiters = 3;
  for (int step = 0; step < kSteps; ++step) {
    std::optional<Guarded<std::vector<int>>::Access> held;
    held.emplace(cell);
    std::vector<std::thread> waiters;
    waiters.reserve(kWaiters);
    for (int w = 0; w < kWaiters; ++w) {
      waiters.emplace_back([&cell, step] { cell.lock()->push_back(step); });
    }
    while (cell.waiting() < kWaiters) std::this_thread::yield();
    held.reset();
    cell.let_waiters_in();
    cell.lock()->push_back(-1);
    for (std::thread& waiter : waiters) waiter.join();
  }
  const std::vector<int>& written = *cell.lock();
  ASSERT_EQ(written.size(), static_cast<std::size_t>(kSteps * (kWaiters + 1)));
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE(step);
    const std::size_t at = static_cast<std::size_t>(step) * (kWaiters + 1);
    for (int w = 0; w < kWaiters; ++w) EXPECT_EQ(written[at + static_cast<std::size_t>(w)], step);
    EXPECT_EQ(written[at + kWaiters], -1);
  }
  EXPECT_EQ(cell.waiting(), 0U);
}

// Without anyone waiting the hand-off returns at once.
TEST(GuardedTest, LettingNoWaitersInReturns) {
  Guarded<int> cell(1);
  cell.let_waiters_in();
  *cell.lock() = 2;
  cell.let_waiters_in();
  EXPECT_EQ(*cell.lock(), 2);
}

}  // namespace
}  // namespace quorlane
