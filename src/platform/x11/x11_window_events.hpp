#pragma once
// Internal to the X11 backend: the source of foreground and title events, on an X connection of
// its own. It follows _NET_ACTIVE_WINDOW on the root (or the input focus where no window manager
// keeps that property) and the title properties of the window in front.
// Thread: the session-listener thread only.
#include <memory>
#include <string>

#include "platform/session_events.hpp"

namespace quorlane::platform::x11 {

// The event source of display `display_name` ($DISPLAY when empty). It connects at its first
// `prepare` and again two seconds after losing the display; each connection reports the window
// then in front as a foreground change.
[[nodiscard]] std::unique_ptr<SessionEventSource> make_window_events(std::string display_name);

}  // namespace quorlane::platform::x11
