#include "backup/interval_handoff.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace quorlane::backup {
namespace {

db::ActivityInterval numbered(std::int64_t n) {
  db::ActivityInterval interval;
  interval.start_time = n;
  return interval;
}

// What the merging side receives of `count` intervals put and then closed.
std::vector<std::int64_t> passed_on(std::size_t count) {
  IntervalHandoff handoff;
  std::thread reader([&] {
    for (std::size_t i = 0; i < count; ++i) {
      if (!handoff.put(numbered(static_cast<std::int64_t>(i)))) return;
    }
    handoff.close();
  });
  std::vector<std::int64_t> starts;
  for (auto chunk = handoff.take(); !chunk.empty(); chunk = handoff.take()) {
    for (const auto& interval : chunk) starts.push_back(interval.start_time);
  }
  reader.join();
  return starts;
}

TEST(IntervalHandoffTest, PassesEveryIntervalOnInReadingOrder) {
  constexpr std::size_t kChunk = IntervalHandoff::kChunkIntervals;
  constexpr std::size_t kWaiting = IntervalHandoff::kChunksWaiting;
  // None, a part of a chunk, whole chunks, and more than may wait at once with a part left over.
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, 2 * kChunk,
                                  (kWaiting + 3) * kChunk + 7}) {
    const auto starts = passed_on(count);
    ASSERT_EQ(starts.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(starts[i], static_cast<std::int64_t>(i)) << count;
    }
  }
}

// Nothing taken: the reading side holds no more than the chunks allowed to wait (and the one it
// fills), and a stop releases it with a refusal.
TEST(IntervalHandoffTest, ReadingWaitsForTheMergeAndStopsWhenItStops) {
  IntervalHandoff handoff;
  std::size_t accepted = 0;
  bool refused = false;
  std::thread reader([&] {
    for (std::int64_t i = 0; i < 1'000'000; ++i) {
      if (!handoff.put(numbered(i))) {
        refused = true;
        return;
      }
      ++accepted;
    }
  });
  const auto first = handoff.take();
  handoff.stop();
  reader.join();
  EXPECT_TRUE(refused);
  EXPECT_LE(accepted, (IntervalHandoff::kChunksWaiting + 2) * IntervalHandoff::kChunkIntervals);
  EXPECT_EQ(first.size(), IntervalHandoff::kChunkIntervals);
  EXPECT_TRUE(handoff.take().empty());
}

}  // namespace
}  // namespace quorlane::backup
