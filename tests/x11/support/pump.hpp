#pragma once
// Drives a session-event source the way the session listener does: prepare, poll, collect.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/session_events.hpp"
#include "support/ready_wait.hpp"

namespace quorlane::testing {

// Collects what `source` reports for up to `wait`, stopping early once `enough` events arrived.
inline std::vector<platform::SessionEvent> pump(platform::SessionEventSource& source,
                                                std::chrono::milliseconds wait,
                                                std::size_t enough = SIZE_MAX) {
  std::vector<platform::SessionEvent> out;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (out.size() < enough && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> fds;
    const int limit = source.prepare(fds);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    int timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    if (limit >= 0) timeout = std::min(timeout, limit);
    poll(fds.data(), fds.size(), timeout);
    source.collect(fds, out);
  }
  return out;
}

// What arrives for the changes made so far: waits up to 5 s (times the machine's factor) for
// `expected` events, then 100 ms more for any that should not be there.
inline std::vector<platform::SessionEvent> arrived(platform::SessionEventSource& source,
                                                   std::size_t expected) {
  using std::chrono::milliseconds;
  auto events = pump(source, ready_wait(milliseconds(5000)), expected);
  const auto extra = pump(source, milliseconds(100));
  events.insert(events.end(), extra.begin(), extra.end());
  return events;
}

}  // namespace quorlane::testing
