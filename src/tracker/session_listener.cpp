#include "tracker/session_listener.hpp"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "tracker/sample_handler.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::tracker {
namespace {

using platform::SessionEvent;
using platform::SessionEventKind;
using platform::SessionEventSource;

// A failing poll() is retried after this pause rather than at once.
constexpr auto kPollFailurePause = std::chrono::milliseconds(100);

// The shorter of two poll() time-outs, where -1 means none.
int shorter(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

// After an unlock or resume: the next sample of the same window goes out again, so that the
// store opens a new interval after the absence.
void come_back(const TrackerContext& context, const std::atomic<bool>& other_absence) {
  sampling_interrupted().store(true);
  clear_last_sample();
  if (!other_absence.load()) sample_window(context, context.desktop->foreground());
}

// Waits once on the quit descriptor and every source; false when the quit descriptor fired.
bool wait_and_collect(std::span<SessionEventSource* const> sources, int quit_fd,
                      std::vector<SessionEvent>& events) {
  std::vector<pollfd> fds;
  std::vector<std::size_t> starts;
  if (quit_fd >= 0) fds.push_back({.fd = quit_fd, .events = POLLIN, .revents = 0});
  int timeout = -1;
  for (SessionEventSource* source : sources) {
    starts.push_back(fds.size());
    timeout = shorter(timeout, source->prepare(fds));
  }
  starts.push_back(fds.size());
  if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
    std::this_thread::sleep_for(kPollFailurePause);
  }
  if (quit_fd >= 0 && fds.front().revents != 0) return false;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    sources[i]->collect(std::span(fds).subspan(starts[i], starts[i + 1] - starts[i]), events);
  }
  return true;
}

}  // namespace

void session_listener_thread(TrackerContext context,
                             const std::shared_ptr<std::atomic<bool>>& running,
                             ListenerInputs inputs) {
  sample_window(context, context.desktop->foreground());
  std::vector<SessionEventSource*> sources = {&context.desktop->window_events()};
  if (inputs.session_events != nullptr) sources.push_back(inputs.session_events);
  std::vector<SessionEvent> events;
  while (running->load()) {
    events.clear();
    if (!wait_and_collect(sources, inputs.quit_fd, events)) return;
    for (const SessionEvent& event : events) handle_session_event(context, event);
  }
}

void handle_session_event(const TrackerContext& context, const SessionEvent& event) {
  switch (event.kind) {
    case SessionEventKind::foreground_changed:
      sample_window(context, event.window);
      break;
    case SessionEventKind::title_changed:
      if (event.window == context.desktop->foreground()) sample_window(context, event.window);
      break;
    case SessionEventKind::locked:
      screen_locked().store(true);
      end_interval_with_reason(context, "screen_locked");
      break;
    case SessionEventKind::suspending:
      system_sleeping().store(true);
      end_interval_with_reason(context, "system_sleep");
      break;
    case SessionEventKind::unlocked:
      screen_locked().store(false);
      come_back(context, system_sleeping());
      break;
    case SessionEventKind::resumed:
      system_sleeping().store(false);
      come_back(context, screen_locked());
      break;
  }
}

void end_interval_with_reason(const TrackerContext& context, std::string reason) {
  auto last = last_sample().lock();
  *last = LastSample{};
  sampling_interrupted().store(true);
  const ClockReadings now = context.clock->read();
  send_tracker_event(Away{.reason = std::move(reason),
                          .timestamp_ms = now.wall_ms,
                          .wall_minus_monotonic_ms = wall_clock_of(now)});
}

}  // namespace quorlane::tracker
