#pragma once
// The setup step and the handlers it installs: the tray icon with its two-item menu, the tray
// clicks, close-to-tray for window "main", and bringing the window back with "activity-updated".
// The rules live here, on the shell interface, so that every backend behaves alike.
// Thread: the loop thread (the shell calls every handler there); no locks of their own.
#include <functional>
#include <string_view>

#include "common/event_sink.hpp"
#include "common/result.hpp"
#include "shell/shell.hpp"

namespace quorlane::shell {

inline constexpr std::string_view kActivityUpdated = "activity-updated";
inline constexpr std::string_view kTrayTooltip = "Quorlane - Activity Monitor";
inline constexpr std::string_view kToggleItem = "toggle";
inline constexpr std::string_view kQuitItem = "quit";

// What the setup step needs from start-up.
struct TrayHooks {
  // Publishes the application handle to the tracker-event consumer; start-up's once-cell keeps
  // the first handle and drops later ones.
  std::function<void(EventSink& app)> publish_handle;
  // The once-only shutdown flush, run by "Quit Quorlane" (and a termination signal) before the
  // exit, off the loop thread.
  std::function<void(Shell& app)> shutdown_flush;
};

// The setup step: publishes the handle, builds the tray icon (tooltip, the program's tray PNG or
// else the default window icon or none, menu "Open Dashboard" / "Quit Quorlane" on a right click
// only), makes closing window "main" hide it and makes a termination signal quit as "Quit
// Quorlane" does. Returns the tray's error; a missing window "main" only means no close handler.
[[nodiscard]] Result<void> setup_tray_and_menu(Shell& app, const TrayHooks& hooks);

// Menu item chosen: "quit" is quit_program() with the flush; "toggle" shows the window; others
// nothing.
void on_menu_event(Shell& app, std::string_view item_id, const TrayHooks& hooks);

// Ends the program the way the user asked for it: window "main" is hidden at once; `flush` then
// runs on a thread of its own while the loop goes on serving (the window stays responsive), and
// the loop ends with exit(0) after it. Without a running loop, `flush` runs here and exit(0)
// ends the process. Thread: the loop thread; `flush` may run on any.
void quit_program(Shell& app, std::function<void()> flush);

// Tray pointer event: only a left-button release acts. A visible, not minimised window "main" is
// hidden; otherwise show_main_window(). Failed queries count as false, failed operations are
// ignored.
void on_tray_icon_event(Shell& app, const TrayEvent& event);

// Close request of window "main": cancelled, and the window hidden instead.
void on_main_window_event(Shell& app, CloseRequest& request);

// Shows window "main" when hidden, unminimises it when minimised, focuses it, then emits
// "activity-updated" (whatever came of the steps before). Each step ignores its error; without the
// window nothing happens.
void show_main_window(Shell& app);

}  // namespace quorlane::shell
