#pragma once
// The tray icon as a status-notifier item, spoken by the program itself over the session bus: the
// icon, title and tooltip as the item's properties, its menu as a dbusmenu object, registered with
// the panel's watcher (again whenever a watcher appears). The item is no menu: a host's left click
// (Activate) reaches the tray handler as a left-button release, and the host opens the menu on a
// right click, or asks the item to (ContextMenu), which pops the program's own menu up. Middle
// clicks and scrolling do nothing. Lives for the rest of the process.
// Thread: the thread that starts it; bus calls are served on its thread-default main context.
#include <functional>
#include <string>

#include "common/result.hpp"
#include "shell/shell.hpp"

namespace quorlane::shell::gtk {

// True when a watcher owns its name on the session bus. Without a session bus address nothing is
// asked, so no bus gets started on demand.
[[nodiscard]] bool status_notifier_watcher_present();

// The item's name on the session bus: "org.kde.StatusNotifierItem-<process id>-1".
[[nodiscard]] std::string status_notifier_item_name();

// Starts the item for `config` on the session bus; the handlers receive `app`, and
// `pop_up_menu(x, y)` serves a host's ContextMenu call. The error when the bus or the item's name
// cannot be had.
[[nodiscard]] Result<void> start_status_notifier_item(
    TrayConfig config, Shell& app, std::function<void(int x, int y)> pop_up_menu);

}  // namespace quorlane::shell::gtk
