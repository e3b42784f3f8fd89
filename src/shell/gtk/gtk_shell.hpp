#pragma once
// The program's web-view shell: GTK 3 window "main" holding the WebKitGTK page view, the tray
// icon, and the GTK main loop on the main thread; SIGTERM and SIGINT ask for the exit as the
// tray's quit does. Everything GTK stays behind this factory.
// Thread: the main thread (the Shell's any-thread methods excepted).
#include <memory>

#include "common/result.hpp"
#include "shell/shell.hpp"

namespace quorlane::shell::gtk {

// Initialises GTK; the error names the missing display when there is none.
[[nodiscard]] Result<std::unique_ptr<Shell>> make_gtk_shell();

}  // namespace quorlane::shell::gtk
