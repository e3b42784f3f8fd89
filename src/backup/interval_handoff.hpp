#pragma once
// Intervals passed from the thread that reads a backup to the thread that merges them, a chunk at
// a time: reading the text and writing the rows cost about the same, so they run side by side,
// while at most a few chunks wait in memory however long the file is. A chunk ends at a number of
// intervals or of bytes, whichever comes first, so that long texts do not make it large.
// Thread: one reading thread calls `put` and `close`, one merging thread `take` and `stop`.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "db/intervals/activity_interval.hpp"

namespace quorlane::backup {

class IntervalHandoff {
 public:
  static constexpr std::size_t kChunkIntervals = 1024;
  // Ordinary intervals fill a chunk by count long before this.
  static constexpr std::size_t kChunkBytes = std::size_t{4} << 20U;
  static constexpr std::size_t kChunksWaiting = 4;

  // Reading side: adds an interval, waiting while the chunks waiting are full. False once the
  // merging side has stopped.
  bool put(db::ActivityInterval&& interval);
  // Reading side: no interval follows; what was put is passed on.
  void close();

  // Merging side: the next chunk in reading order; empty once the reading side has closed and
  // every chunk was taken, or after `stop`.
  std::vector<db::ActivityInterval> take();
  // Merging side: takes nothing more; the reading side's next `put` answers false.
  void stop();

 private:
  // REQUIRES: `mutex_` held.
  [[nodiscard]] bool full() const { return ready_.size() >= kChunksWaiting && !stopped_; }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<db::ActivityInterval>> ready_;
  // Only the reading side touches it.
  std::vector<db::ActivityInterval> filling_;
  std::size_t filling_bytes_ = 0;
  bool closed_ = false;
  bool stopped_ = false;
};

}  // namespace quorlane::backup
