#include "tracker/tracker_channel.hpp"

#include <utility>

namespace quorlane::tracker {

bool TrackerChannel::send(TrackerEvent event) {
  {
    std::lock_guard lock(mutex_);
    if (receiver_gone_) return false;
    queue_.push_back(std::move(event));
  }
  ready_.notify_one();
  return true;
}

TrackerEvent TrackerChannel::receive() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return !queue_.empty(); });
  TrackerEvent event = std::move(queue_.front());
  queue_.pop_front();
  return event;
}

std::optional<TrackerEvent> TrackerChannel::try_receive() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  TrackerEvent event = std::move(queue_.front());
  queue_.pop_front();
  return event;
}

void TrackerChannel::close_receiver() {
  std::lock_guard lock(mutex_);
  receiver_gone_ = true;
  queue_.clear();
}

}  // namespace quorlane::tracker
