#pragma once
// The sample handler: turns a probed (process, title) pair into at most one Sample on the tracker
// channel. It drops samples while the session is locked or the system asleep, while the user is
// idle (unless the window shows passive activity), and repeats: the same pair again, or a new
// title inside the same non-browser process.
// Thread: the session-listener, idle-poll and command threads call it at once. Locks: takes
// `last_sample()` and, inside it, the sender slot; the memory of the last sample and the send
// are one critical section, so the channel never ends on another window than the one remembered.
#include <string>

#include "tracker/tracker_context.hpp"

namespace quorlane::tracker {

// Sends a Sample {process, title, window state of the window in front, now, monitor count} when
// the pair is new and the user is present, and remembers the pair.
// REQUIRES: `last_sample()` not held by the caller.
void handle_window_sample(const TrackerContext& context, std::string process_name,
                          std::string window_title);

// Probes `window` (often the one in front) and hands what it shows, if anything, to
// `handle_window_sample`.
// REQUIRES: `last_sample()` not held by the caller.
void sample_window(const TrackerContext& context, platform::WindowId window);

}  // namespace quorlane::tracker
