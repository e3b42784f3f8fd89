#pragma once
// What the session listener waits for: window events of the desktop (the foreground changed, the
// foreground window's title changed) and session events (lock, unlock, suspend, resume). Each
// producer is a SessionEventSource that names the descriptors to wait on and, after the wait,
// hands over what arrived, so that one thread can wait on all of them with one poll().
// Thread: a source is driven by one thread, the listener's; sources say so where they differ.
#include <poll.h>

#include <cstdint>
#include <span>
#include <vector>

namespace quorlane::platform {

// An X window id; 0 is no window.
using WindowId = std::uint32_t;
inline constexpr WindowId kNoWindow = 0;

enum class SessionEventKind {
  foreground_changed,  // `window` is now in front
  title_changed,       // the title of `window` changed
  locked,              // the session was locked
  unlocked,            // the session was unlocked
  suspending,          // the system is about to sleep
  resumed,             // the system woke up
};

struct SessionEvent {
  SessionEventKind kind = SessionEventKind::foreground_changed;
  WindowId window = kNoWindow;  // only for the two window events
  bool operator==(const SessionEvent&) const = default;
};

class SessionEventSource {
 public:
  SessionEventSource() = default;
  virtual ~SessionEventSource() = default;
  SessionEventSource(const SessionEventSource&) = delete;
  SessionEventSource& operator=(const SessionEventSource&) = delete;

  // Appends the descriptors to wait on (with their `events` set) and returns the longest wait in
  // milliseconds the source allows before `collect` must run again, or -1 for no limit.
  virtual int prepare(std::vector<pollfd>& fds) = 0;

  // Called after the wait with exactly the descriptors this source appended (their `revents`
  // filled, possibly all zero after a time-out); appends what arrived, in arrival order.
  virtual void collect(std::span<const pollfd> fds, std::vector<SessionEvent>& out) = 0;
};

}  // namespace quorlane::platform
