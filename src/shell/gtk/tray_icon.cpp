/*
 * Sets up the tray for build_tray_icon. It allocates a Tray that is never freed, holding the
 * config, the Shell and a GTK menu built from config.menu. It then either starts a status-notifier
 * item, whose pop-up callback shows that same GTK menu, or builds a status icon whose button
 * signals go to on_button. Activations of the GTK menu's items read the id stored on each item.
 */
#include "shell/gtk/tray_icon.hpp"

#include <gtk/gtk.h>

#include "shell/gtk/compat.hpp"
#include "shell/gtk/status_notifier_item.hpp"

namespace quorlane::shell::gtk {

namespace {

// What the tray's signal handlers need; never freed, like the icon itself.
struct Tray {
  TrayConfig config;
  Shell* app = nullptr;
  GtkWidget* menu = nullptr;
};

void on_item_activated(GtkMenuItem* item, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "quorlane-id"));
  if (tray->config.on_menu && id != nullptr) tray->config.on_menu(*tray->app, id);
}

// Items keep config order. A disabled entry is made insensitive so it cannot be activated, and
// show_all runs once so later pop-ups need no further showing.
GtkWidget* build_menu(Tray& tray) {
  GtkWidget* menu = gtk_menu_new();
  for (const MenuItem& entry : tray.config.menu) {
    GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
    g_object_set_data_full(G_OBJECT(item), "quorlane-id", g_strdup(entry.id.c_str()), g_free);
    gtk_widget_set_sensitive(item, entry.enabled);
    g_signal_connect(item, "activate", G_CALLBACK(on_item_activated), &tray);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  return menu;
}

// Every button other than primary and middle, including extra buttons, reports as Right.
MouseButton button_of(guint button) {
  switch (button) {
    case GDK_BUTTON_PRIMARY:
      return MouseButton::Left;
    case GDK_BUTTON_MIDDLE:
      return MouseButton::Middle;
    default:
      return MouseButton::Right;
  }
}

// Serves both press and release signals. GTK sends a plain press before each double press, so a
// double left click reports Click Down, Click Up, Click Down, DoubleClick Down, Click Up. Only a
// plain press opens the menu, and triple presses are not reported. Returning TRUE stops further
// handlers.
gboolean on_button(GObject*, GdkEventButton* event, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  TrayEvent out;
  out.button = button_of(event->button);
  out.kind = event->type == GDK_2BUTTON_PRESS ? TrayEventKind::DoubleClick : TrayEventKind::Click;
  // Any press, double presses included, is Down; only a release is Up.
  out.state = event->type == GDK_BUTTON_RELEASE ? ButtonState::Up : ButtonState::Down;
  const bool opens_menu = event->type == GDK_BUTTON_PRESS &&
                          (out.button == MouseButton::Right ||
                           (out.button == MouseButton::Left && tray->config.menu_on_left_click));
  if (opens_menu) {
    gtk_menu_popup_at_pointer(GTK_MENU(tray->menu), reinterpret_cast<GdkEvent*>(event));
  }
  if (event->type != GDK_3BUTTON_PRESS && tray->config.on_tray) {
    tray->config.on_tray(*tray->app, out);
  }
  return TRUE;
}

void build_status_icon(Tray& tray) {
  GdkPixbuf* pixbuf = tray.config.icon ? pixbuf_from_image(*tray.config.icon) : nullptr;
  GObject* icon = status_icon_new(pixbuf, tray.config.tooltip.c_str());
  // Drops this function's pixbuf reference once the icon exists. The icon object itself is never
  // released, so it stays for the process.
  if (pixbuf != nullptr) g_object_unref(pixbuf);
  g_signal_connect(icon, "button-press-event", G_CALLBACK(on_button), &tray);
  g_signal_connect(icon, "button-release-event", G_CALLBACK(on_button), &tray);
}

}  // namespace

// The menu is built before the choice, so both paths share it. The item receives a copy of
// tray->config. When the item fails to start, its error is returned and no status icon is built in
// its place.
Result<void> build_tray_icon(TrayConfig config, Shell& app) {
  auto* tray = new Tray{std::move(config), &app, nullptr};
  tray->menu = build_menu(*tray);
  if (status_notifier_watcher_present()) {
    // The host asks for the menu at its own place; GTK puts it at the pointer, which is there.
    return start_status_notifier_item(tray->config, app, [menu = tray->menu](int, int) {
      // A null event pops the menu at the current pointer position; the host's x and y are
      // ignored.
      gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
    });
  }
  build_status_icon(*tray);
  return {};
}

}  // namespace quorlane::shell::gtk
