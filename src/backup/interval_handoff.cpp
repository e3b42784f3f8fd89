/*
 * Batches intervals in `filling_` on the reading side and passes whole chunks through the `ready_`
 * queue under `mutex_`, with one condition variable waking either side on every change.
 */
#include "backup/interval_handoff.hpp"

#include <utility>

namespace quorlane::backup {

bool IntervalHandoff::put(db::ActivityInterval&& interval) {
  filling_bytes_ += db::held_bytes(interval);
  filling_.push_back(std::move(interval));
  // The chunk is handed over at its 1024th interval or once its held bytes reach 4 MiB.
  if (filling_.size() < kChunkIntervals && filling_bytes_ < kChunkBytes) return true;
  filling_bytes_ = 0;
  std::unique_lock lock(mutex_);
  // `full` turns false on stop, so a blocked put wakes and answers false.
  changed_.wait(lock, [this] { return !full(); });
  if (stopped_) return false;
  ready_.push_back(std::exchange(filling_, {}));
  changed_.notify_all();
  return true;
}

void IntervalHandoff::close() {
  const std::scoped_lock lock(mutex_);
  // The last chunk is queued without waiting, so `ready_` may hold one chunk over kChunksWaiting.
  if (!filling_.empty() && !stopped_) ready_.push_back(std::exchange(filling_, {}));
  closed_ = true;
  changed_.notify_all();
}

std::vector<db::ActivityInterval> IntervalHandoff::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !ready_.empty() || closed_ || stopped_; });
  if (stopped_ || ready_.empty()) return {};
  auto chunk = std::move(ready_.front());
  ready_.pop_front();
  changed_.notify_all();
  return chunk;
}

void IntervalHandoff::stop() {
  const std::scoped_lock lock(mutex_);
  stopped_ = true;
  ready_.clear();
  changed_.notify_all();
}

}  // namespace quorlane::backup
