#pragma once
// The desktop of an X11 session, read through xcb: the active window of the window manager (or,
// without one, the window holding the input focus), its properties, the owning process through
// the X-Resource extension or _NET_WM_PID and /proc, RandR monitors and the MIT-SCREEN-SAVER idle
// time. Queries use one shared connection; the listener's window events come through a second
// one that only the listener thread touches. A display that cannot be reached is no failure: the
// desktop reports nothing and tries to connect again every two seconds.
// Thread: as Desktop.
#include <memory>
#include <string>

#include "common/result.hpp"
#include "platform/desktop.hpp"

namespace quorlane::platform {

// Builds the desktop of display `display_name`, or of $DISPLAY (read at each connection attempt)
// when it is empty. Fails only for a display name that cannot be parsed, with the text
// "Invalid X display name: " followed by the name.
[[nodiscard]] Result<std::unique_ptr<Desktop>> make_x11_desktop(const std::string& display_name);

}  // namespace quorlane::platform
