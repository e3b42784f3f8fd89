#include "platform/fakes/fake_session_events.hpp"

#include <iterator>

namespace quorlane::platform {

void FakeSessionEvents::push(SessionEvent event) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(event);
  }
  wake_.signal();
}

int FakeSessionEvents::prepare(std::vector<pollfd>& fds) {
  fds.push_back({.fd = wake_.fd(), .events = POLLIN, .revents = 0});
  return -1;
}

void FakeSessionEvents::collect(std::span<const pollfd> /*fds*/, std::vector<SessionEvent>& out) {
  // Drain before taking the queue, so a push racing with us leaves the descriptor readable.
  wake_.drain();
  std::lock_guard lock(mutex_);
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

}  // namespace quorlane::platform
