#pragma once
// The tracker channel: an unbounded multi-producer, single-consumer FIFO of tracker events. Sends
// never block; a send after the receiver has gone is dropped. Thread: any for send, one receiver.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "tracker/tracker_event.hpp"

namespace quorlane::tracker {

class TrackerChannel {
 public:
  // Appends an event; false when the receiving end has been closed (the event is dropped).
  bool send(TrackerEvent event);
  // Blocks until an event is there and takes it.
  [[nodiscard]] TrackerEvent receive();
  // Takes an event if one is waiting.
  [[nodiscard]] std::optional<TrackerEvent> try_receive();
  // Marks the receiving end gone: later sends fail.
  void close_receiver();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<TrackerEvent> queue_;
  bool receiver_gone_ = false;
};

}  // namespace quorlane::tracker
