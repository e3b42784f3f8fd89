#include "shell/gtk/tray_icon.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/gtk/compat.hpp"

namespace quorlane::shell::gtk {

namespace {

constexpr const char* kIndicatorId = "quorlane";
constexpr const char* kIconName = "quorlane-tray";

// What the tray's signal handlers need; never freed, like the icon itself.
struct Tray {
  TrayConfig config;
  Shell* app = nullptr;
  GtkWidget* menu = nullptr;
};

// True when a status-notifier host listens on the session bus. Without a session bus address
// nothing is asked, so no bus gets started on demand.
bool status_notifier_host_present() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool has_bus =
      std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr ||
      (runtime != nullptr && std::filesystem::exists(std::string(runtime) + "/bus"));
  if (!has_bus) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned;
}

void on_item_activated(GtkMenuItem* item, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "quorlane-id"));
  if (tray->config.on_menu && id != nullptr) tray->config.on_menu(*tray->app, id);
}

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

// The indicator names its icon by file; the icon is written under the user's runtime (else cache)
// folder, in a private folder of the program.
Result<std::string> write_icon_file(const Image& image) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::filesystem::path dir =
      std::filesystem::path(runtime != nullptr ? runtime : g_get_user_cache_dir()) / "quorlane";
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return fail("cannot create " + dir.string());
  GdkPixbuf* pixbuf = pixbuf_from_image(image);
  const std::string file = (dir / (std::string(kIconName) + ".png")).string();
  const bool saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  if (!saved) return fail("cannot write the tray icon " + file);
  return dir.string();
}

Result<void> build_indicator(Tray& tray) {
  std::string icon_dir;
  if (tray.config.icon) {
    auto written = write_icon_file(*tray.config.icon);
    if (!written) return fail(written.error());
    icon_dir = *written;
  }
  AppIndicator* indicator =
      icon_dir.empty()
          ? app_indicator_new(kIndicatorId, "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
          : app_indicator_new_with_path(kIndicatorId, kIconName,
                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                        icon_dir.c_str());
  app_indicator_set_title(indicator, tray.config.tooltip.c_str());
  app_indicator_set_menu(indicator, GTK_MENU(tray.menu));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  return {};
}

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

gboolean on_button(GObject*, GdkEventButton* event, gpointer data) {
  auto* tray = static_cast<Tray*>(data);
  TrayEvent out;
  out.button = button_of(event->button);
  out.kind = event->type == GDK_2BUTTON_PRESS ? TrayEventKind::DoubleClick : TrayEventKind::Click;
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
  if (pixbuf != nullptr) g_object_unref(pixbuf);
  g_signal_connect(icon, "button-press-event", G_CALLBACK(on_button), &tray);
  g_signal_connect(icon, "button-release-event", G_CALLBACK(on_button), &tray);
}

}  // namespace

Result<void> build_tray_icon(TrayConfig config, Shell& app) {
  auto* tray = new Tray{std::move(config), &app, nullptr};
  tray->menu = build_menu(*tray);
  if (status_notifier_host_present()) return build_indicator(*tray);
  build_status_icon(*tray);
  return {};
}

}  // namespace quorlane::shell::gtk
