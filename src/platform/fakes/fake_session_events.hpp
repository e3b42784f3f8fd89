#pragma once
// A scriptable session-event source for tests and the harness: events pushed from any thread are
// handed to the listener at its next wake-up, in the order pushed.
// Thread: `push` from any thread; `prepare` and `collect` from the listener thread.
#include <mutex>
#include <vector>

#include "platform/session_events.hpp"
#include "platform/wake_fd.hpp"

namespace quorlane::platform {

class FakeSessionEvents final : public SessionEventSource {
 public:
  // Queues `event` and wakes the listener.
  void push(SessionEvent event);

  int prepare(std::vector<pollfd>& fds) override;
  void collect(std::span<const pollfd> fds, std::vector<SessionEvent>& out) override;

 private:
  WakeFd wake_;
  std::mutex mutex_;
  std::vector<SessionEvent> pending_;  // guarded by mutex_
};

}  // namespace quorlane::platform
