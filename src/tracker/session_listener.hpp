#pragma once
// The session listener: one thread that waits with poll() on the desktop's window events, the
// session events (lock, unlock, suspend, resume) and a quit descriptor, and handles each event
// in turn, so no two of its handlers ever run at once. Lock and suspend end the open interval
// with an Away event; unlock and resume sample the window in front afresh.
// Thread: `session_listener_thread` is a thread body; `handle_session_event` runs on it.
// `end_interval_with_reason` may run on any thread. Locks: as the sample handler.
#include <atomic>
#include <memory>
#include <string>

#include "platform/session_events.hpp"
#include "tracker/tracker_context.hpp"

namespace quorlane::tracker {

// What the listener waits on besides the desktop's window events.
struct ListenerInputs {
  platform::SessionEventSource* session_events = nullptr;  // lock and power events; may be null
  int quit_fd = -1;  // when readable, the thread ends; -1 for never
};

// Thread body: samples the window in front once, then, while `running` is set (tested before
// each wait), waits for events and handles them. Without a display it keeps waiting and records
// nothing; the desktop reports the window in front when the display comes. Never aborts.
// REQUIRES: the context's desktop and `inputs.session_events` are driven by no other thread.
void session_listener_thread(TrackerContext context,
                             const std::shared_ptr<std::atomic<bool>>& running,
                             ListenerInputs inputs);

// The reaction to one event: a foreground change samples the event's window; a title change
// samples it when it is still in front; lock and suspend set their flag and send Away
// ("screen_locked", "system_sleep"); unlock and resume clear their flag, note the interruption,
// forget the last sample and, unless the other flag is set, sample the window in front.
void handle_session_event(const TrackerContext& context, const platform::SessionEvent& event);

// Forgets the last sample, notes the interruption for the idle poll and sends Away {reason,
// now}.
// REQUIRES: `last_sample()` not held by the caller.
void end_interval_with_reason(const TrackerContext& context, std::string reason);

}  // namespace quorlane::tracker
