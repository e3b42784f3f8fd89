#pragma once
// The tray icon: a status-notifier item where a panel's watcher runs (the host reports a left
// click and opens the menu on a right click), else a status icon, which reports button presses and
// releases and opens the menu on a right click. Both live for the rest of the process.
// Thread: the GTK main thread.
#include "common/result.hpp"
#include "shell/shell.hpp"

namespace quorlane::shell::gtk {

// Builds and shows the tray icon for `config`; handlers receive `app`.
[[nodiscard]] Result<void> build_tray_icon(TrayConfig config, Shell& app);

}  // namespace quorlane::shell::gtk
