/*
 * Builds the tray during the setup step and sends its menu choices, pointer clicks, window
 * "main"'s close request and the backend's termination request to a few handlers that use only the
 * Shell interface. Quitting hides the window, runs the shutdown flush (off the loop thread while
 * the loop runs), then exits with 0. Showing the window restores it, focuses it and sends the
 * catch-up event.
 */
#include "shell/tray_handlers.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "shell/embedded_files.hpp"

namespace quorlane::shell {

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::optional<Image> tray_icon(Shell& app) {
  // A missing resource becomes empty bytes. When decoding gives no image, the default window icon
  // is used instead, which may itself be none, and then the tray has no icon.
  const std::string png = find_program_resource("/tray-icon.png").value_or("");
  if (auto decoded = app.decode_png(bytes_of(png))) return decoded;
  return app.default_window_icon();
}

}  // namespace

Result<void> setup_tray_and_menu(Shell& app, const TrayHooks& hooks) {
  if (hooks.publish_handle) hooks.publish_handle(app);
  TrayConfig tray;
  tray.menu = {MenuItem{std::string(kToggleItem), "Open Dashboard", true},
               MenuItem{std::string(kQuitItem), "Quit Quorlane", true}};
  tray.menu_on_left_click = false;
  tray.tooltip = kTrayTooltip;
  tray.icon = tray_icon(app);
  // The hooks are copied into the handler, so it does not depend on the caller's TrayHooks after
  // setup returns.
  tray.on_menu = [hooks](Shell& shell, std::string_view id) { on_menu_event(shell, id, hooks); };
  tray.on_tray = [](Shell& shell, const TrayEvent& event) { on_tray_icon_event(shell, event); };
  // If building the tray fails, neither the quit handler nor the close handler is installed.
  if (auto built = app.build_tray(std::move(tray)); !built) return built;
  // A termination signal quits as the menu item does, so the window never freezes on the flush.
  app.set_quit_handler([hooks](Shell& shell) { on_menu_event(shell, kQuitItem, hooks); });
  if (app.has_window(kMainWindow)) {
    app.on_close_requested(kMainWindow,
                           [&app](CloseRequest& request) { on_main_window_event(app, request); });
  }
  return {};
}

void on_menu_event(Shell& app, std::string_view item_id, const TrayHooks& hooks) {
  if (item_id == kQuitItem) {
    // The flush function is copied into the task because quit_program may run it later on a
    // detached thread.
    quit_program(app, [&app, flush = hooks.shutdown_flush] {
      if (flush) flush(app);
    });
  } else if (item_id == kToggleItem) {
    show_main_window(app);
  }
}

void quit_program(Shell& app, std::function<void()> flush) {
  // The window is hidden first, so it disappears at once however long the flush takes.
  if (app.has_window(kMainWindow)) (void)app.hide(kMainWindow);
  // With no loop running, nothing would serve a post, so the flush runs here and exit(0) ends the
  // process.
  if (!app.looping()) {
    flush();
    app.exit(0);
    return;
  }
  // The shell outlives its loop, and the loop ends only after this thread has posted the exit.
  std::thread([&app, flush = std::move(flush)] {
    flush();
    // exit() belongs to the loop thread, so the worker posts it rather than calling it.
    app.post([&app] { app.exit(0); });
  }).detach();
}

void on_tray_icon_event(Shell& app, const TrayEvent& event) {
  // Only a left-button release acts; a double click is reported as Down and so is ignored.
  if (event.kind != TrayEventKind::Click || event.button != MouseButton::Left ||
      event.state != ButtonState::Up) {
    return;
  }
  if (!app.has_window(kMainWindow)) return;
  // A failed query counts as false: if the visibility query errors, the window is shown rather
  // than hidden.
  const bool visible = app.is_visible(kMainWindow).value_or(false);
  const bool minimized = app.is_minimized(kMainWindow).value_or(false);
  if (visible && !minimized) {
    (void)app.hide(kMainWindow);
  } else {
    show_main_window(app);
  }
}

void on_main_window_event(Shell& app, CloseRequest& request) {
  // Without prevent(), the close would end the application as exit(0) does.
  request.prevent();
  (void)app.hide(kMainWindow);
}

void show_main_window(Shell& app) {
  if (!app.has_window(kMainWindow)) return;
  const bool visible = app.is_visible(kMainWindow).value_or(false);
  const bool minimized = app.is_minimized(kMainWindow).value_or(false);
  if (!visible) (void)app.show(kMainWindow);
  if (minimized) (void)app.unminimize(kMainWindow);
  (void)app.set_focus(kMainWindow);
  // emit_on_showing sends the event even if the steps above failed and the window is still hidden,
  // where emit would drop it.
  app.emit_on_showing(kActivityUpdated);
}

}  // namespace quorlane::shell
