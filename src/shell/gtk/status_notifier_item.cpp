/*
 * Publishes the tray icon on the session bus as a status-notifier item. start_status_notifier_item
 * gets the bus and allocates an Item that lives for the process. It registers the object at
 * kItemPath with call_method and get_property as its handlers and exports the menu at kMenuPath
 * through a dbusmenu server. Only then does it take the item's name and watch for the watcher, so
 * that it can register with each watcher that appears. Property reads are answered from the Item's
 * TrayConfig on every read. Method calls are answered at once and then forwarded to the tray
 * handler or the pop-up callback. Menu clicks find their entry's id in object data attached at
 * export time.
 */
#include "shell/gtk/status_notifier_item.hpp"

#include <gio/gio.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

namespace quorlane::shell::gtk {
namespace {

// Used both as the watcher's bus name for NameHasOwner and the name watch, and as the interface
// name of the RegisterStatusNotifierItem call.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kItemId = "quorlane";
constexpr const char* kMenuItemIdKey = "quorlane-id";
// Bounds each bus call made here, so an unresponsive bus stalls the synchronous calls for at most
// this long.
constexpr int kCallTimeoutMs = 1000;
// RequestName's flag: fail instead of waiting in the queue for the name.
constexpr guint32 kDoNotQueue = 4;
// RequestName's reply when the caller became the name's primary owner; request_name reports any
// other reply code as the name being taken.
constexpr guint32 kPrimaryOwner = 1;

// Introspection data for the item. get_property must answer every property listed here, and
// call_method receives every method listed here, though only Activate and ContextMenu act.
constexpr const char* kItemXml =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='WindowId' type='i' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconThemePath' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<property name='Menu' type='o' access='read'/>"
    "<method name='ContextMenu'><arg name='x' type='i'/><arg name='y' type='i'/></method>"
    "<method name='Activate'><arg name='x' type='i'/><arg name='y' type='i'/></method>"
    "<method name='SecondaryActivate'><arg name='x' type='i'/><arg name='y' type='i'/></method>"
    "<method name='Scroll'><arg name='delta' type='i'/><arg name='orientation' type='s'/></method>"
    "<signal name='NewTitle'/><signal name='NewIcon'/><signal name='NewToolTip'/>"
    "<signal name='NewStatus'><arg name='status' type='s'/></signal>"
    "</interface></node>";

// What the bus handlers need; never freed, like the item itself.
struct Item {
  // Moved in once at start and only read afterwards by the bus and menu handlers.
  TrayConfig config;
  Shell* app = nullptr;
  // May be empty; a ContextMenu call then only gets its empty reply.
  std::function<void(int x, int y)> pop_up_menu;
  // The name from status_notifier_item_name, both requested from the bus daemon and sent to every
  // watcher.
  std::string name;
};

// The icon as the protocol carries it: rows of 32-bit ARGB pixels in network byte order.
GVariant* pixmaps(const std::optional<Image>& icon) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  // The size check guards the index arithmetic: an icon whose rgba is not exactly width*height*4
  // bytes (1024 for 16x16) yields an empty array instead of a read past its end.
  if (icon && icon->rgba.size() == static_cast<std::size_t>(icon->width) * icon->height * 4) {
    std::string argb(icon->rgba.size(), '\0');
    // Each pixel moves alpha from the last byte to the first: the RGBA bytes r,g,b,a become
    // a,r,g,b, so opaque red ff 00 00 ff becomes ff ff 00 00.
    for (std::size_t i = 0; i < icon->rgba.size(); i += 4) {
      argb[i] = static_cast<char>(icon->rgba[i + 3]);
      argb[i + 1] = static_cast<char>(icon->rgba[i]);
      argb[i + 2] = static_cast<char>(icon->rgba[i + 1]);
      argb[i + 3] = static_cast<char>(icon->rgba[i + 2]);
    }
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", icon->width, icon->height, bytes);
  }
  // Without a usable icon, the builder ends as an empty array, which still has the a(iiay) type
  // the property declares.
  return g_variant_builder_end(&builder);
}

// Rebuilds each value on every read, so IconPixmap converts the icon again each time it is asked
// for. Title and ToolTip both come from config.tooltip. An unknown name sets UNKNOWN_PROPERTY and
// returns null, which GDBus sends back as an error reply.
GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* property, GError** error, gpointer data) {
  const auto* item = static_cast<const Item*>(data);
  const std::string_view name = property;
  const char* title = item->config.tooltip.c_str();
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(kItemId);
  if (name == "Title") return g_variant_new_string(title);
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  // Left empty so that IconPixmap is the only icon the item offers.
  if (name == "IconName" || name == "IconThemePath") return g_variant_new_string("");
  if (name == "IconPixmap") return pixmaps(item->config.icon);
  if (name == "ToolTip") {
    // The tooltip has no icon of its own (an empty pixmap array), uses the tooltip text as its
    // title and has an empty body.
    return g_variant_new("(s@a(iiay)ss)", "", pixmaps(std::nullopt), title, "");
  }
  // FALSE tells the host that the item handles Activate itself rather than being only a menu.
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

// Every method in kItemXml gets an empty reply. SecondaryActivate and Scroll stop there, and
// Activate ignores its x and y.
void call_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                 GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* item = static_cast<Item*>(data);
  const std::string_view name = method;
  // Answered first: the host does not wait for what the click does.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (name == "Activate" && item->config.on_tray) {
    item->config.on_tray(*item->app,
                         TrayEvent{TrayEventKind::Click, MouseButton::Left, ButtonState::Up});
  } else if (name == "ContextMenu" && item->pop_up_menu) {
    gint32 x = 0;
    gint32 y = 0;
    // GDBus has already checked the arguments against ContextMenu's (ii) signature in kItemXml, so
    // this read matches.
    g_variant_get(parameters, "(ii)", &x, &y);
    item->pop_up_menu(x, y);
  }
}

// An entry without an attached id, or a config without on_menu, is ignored.
void on_menu_item(DbusmenuMenuitem* entry, guint, gpointer data) {
  auto* item = static_cast<Item*>(data);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(entry), kMenuItemIdKey));
  if (item->config.on_menu && id != nullptr) item->config.on_menu(*item->app, id);
}

// Builds a flat menu: each config.menu entry becomes, in order, a child of an unlabeled root,
// carrying its label, its enabled state and its id under kMenuItemIdKey, freed with the child. The
// local references are dropped once the parent or the server holds the object, and the server
// itself is never released, so the menu stays exported for the process.
void export_menu(Item& item) {
  DbusmenuServer* server = dbusmenu_server_new(kMenuPath);
  DbusmenuMenuitem* root = dbusmenu_menuitem_new();
  for (const MenuItem& entry : item.config.menu) {
    DbusmenuMenuitem* child = dbusmenu_menuitem_new();
    dbusmenu_menuitem_property_set(child, DBUSMENU_MENUITEM_PROP_LABEL, entry.text.c_str());
    dbusmenu_menuitem_property_set_bool(child, DBUSMENU_MENUITEM_PROP_ENABLED, entry.enabled);
    g_object_set_data_full(G_OBJECT(child), kMenuItemIdKey, g_strdup(entry.id.c_str()), g_free);
    // &item is the heap Item that is never freed, so it stays valid for every later activation.
    g_signal_connect(child, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_menu_item),
                     &item);
    dbusmenu_menuitem_child_append(root, child);
    g_object_unref(child);
  }
  dbusmenu_server_set_root(server, root);
  g_object_unref(root);
}

// Runs each time the watcher's name gains an owner. It sends the item's bus name to that owner
// with no reply callback, so a refused registration passes silently.
void register_with_watcher(GDBusConnection* bus, const gchar*, const gchar* owner, gpointer data) {
  const auto* item = static_cast<const Item*>(data);
  g_dbus_connection_call(bus, owner, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", item->name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kCallTimeoutMs, nullptr, nullptr, nullptr);
}

// Asks the bus daemon for the name without queueing. A failed call returns the bus's error text.
// Any reply other than kPrimaryOwner fails, for example a second item started in the same process,
// since the name varies only with the process id.
Result<void> request_name(GDBusConnection* bus, const std::string& name) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) {
    std::string text = error->message;
    g_error_free(error);
    return fail("cannot take the tray's bus name: " + text);
  }
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  if (result != kPrimaryOwner) return fail("the tray's bus name " + name + " is taken");
  return {};
}

}  // namespace

// Looks for a bus address first (the address variable, or a bus socket under XDG_RUNTIME_DIR), so
// a missing bus costs no connection attempt. A failed connection or a failed NameHasOwner call
// answers false.
bool status_notifier_watcher_present() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool has_bus =
      std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr ||
      (runtime != nullptr && std::filesystem::exists(std::string(runtime) + "/bus"));
  if (!has_bus) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      kCallTimeoutMs, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  // Drops only this function's reference to the session connection.
  g_object_unref(bus);
  return owned != FALSE;
}

std::string status_notifier_item_name() {
  // The trailing "-1" is fixed, so each process has one possible item name.
  return "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
}

// The order matters: the object and its menu exist before the name is taken and before any
// registration, so a watcher that queries the item right away finds its properties and menu.
Result<void> start_status_notifier_item(TrayConfig config, Shell& app,
                                        std::function<void(int x, int y)> pop_up_menu) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::string text = error->message;
    g_error_free(error);
    return fail("no session bus for the tray: " + text);
  }
  auto* item =
      new Item{std::move(config), &app, std::move(pop_up_menu), status_notifier_item_name()};
  // Parsed once and kept for every later registration, since the registered object goes on using
  // the interface info and the vtable after this call returns.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  // No set_property handler: every property in kItemXml is read-only.
  static const GDBusInterfaceVTable vtable{call_method, get_property, nullptr, {}};
  if (g_dbus_connection_register_object(bus, kItemPath,
                                        g_dbus_node_info_lookup_interface(node, kItemInterface),
                                        &vtable, item, nullptr, &error) == 0) {
    std::string text = error->message;
    g_error_free(error);
    return fail("cannot publish the tray icon: " + text);
  }
  export_menu(*item);
  if (auto named = request_name(bus, item->name); !named) return named;
  // Registered now if a watcher runs, and again with every watcher that starts later.
  g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                 register_with_watcher, nullptr, item, nullptr);
  return {};
}

}  // namespace quorlane::shell::gtk
