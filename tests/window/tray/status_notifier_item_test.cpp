// The tray's status-notifier item on a private session bus, as a panel sees it: a fake watcher
// takes the item's registration, and a fake host reads its properties, clicks it and uses its
// menu, while the real tray handlers act on a fake shell's window.
#include "shell/gtk/status_notifier_item.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/fakes/fake_shell.hpp"
#include "shell/tray_handlers.hpp"

namespace quorlane::shell::gtk {
namespace {

constexpr const char* kWatcherXml =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg name='service' type='s'/></method>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "</interface></node>";

// A connection of its own to the private bus.
GDBusConnection* connect_to_bus(GTestDBus* bus) {
  // Connects as a client and says hello to the bus, so the connection gets a unique name and can
  // own names; errors are dropped, so a failed connect returns null, and the caller owns the
  // connection.
  return g_dbus_connection_new_for_address_sync(
      g_test_dbus_get_bus_address(bus),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

// Serves this thread's main context until `done` holds, for at most about five seconds.
template <typename Done>
bool serve_until(Done done) {
  // 500 rounds of a 10 ms sleep make the five-second bound, plus dispatch time; each round first
  // drains every ready event without blocking and sleeps only if `done` still fails.
  for (int round = 0; round < 500 && !done(); ++round) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!done()) g_usleep(10'000);
  }
  // Checks once more so that a condition met in the last round still counts; false means the wait
  // ran out.
  return done();
}

// One call from `connection`, answered while this thread's main context serves the item; none
// when the call failed.
GVariant* call(GDBusConnection* connection, const std::string& name, const char* path,
               const char* interface, const char* method, GVariant* parameters) {
  // The reply callback writes into this struct on the caller's frame, and serve_until watches its
  // `done`.
  struct Pending {
    GVariant* reply = nullptr;
    bool done = false;
  } pending;
  // The 5000 ms call timeout matches serve_until's wait; a floating `parameters` is consumed by
  // the call.
  g_dbus_connection_call(
      connection, name.c_str(), path, interface, method, parameters, nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        // No error is asked for, so a failed call leaves `reply` null while still setting `done`;
        // the caller owns a non-null reply.
        p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        p->done = true;
      },
      &pending);
  (void)serve_until([&] { return pending.done; });
  // Null both when the call failed and when no answer came within the wait.
  return pending.reply;
}

// The panel's watcher: keeps the service names that items register.
struct FakeWatcher {
  // Service names in the order the calls arrived, one entry per call, duplicates included.
  std::vector<std::string> registered;

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    const gchar* service = nullptr;
    // `&s` borrows the string from `parameters`; emplace_back copies it before the invocation is
    // answered.
    g_variant_get(parameters, "(&s)", &service);
    static_cast<FakeWatcher*>(data)->registered.emplace_back(service);
    // A null value answers with an empty reply.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* property, GError**, gpointer) {
    // Every other property reads true, so IsStatusNotifierHostRegistered tells the item that a
    // host is there.
    if (std::string_view(property) == "ProtocolVersion") return g_variant_new_int32(0);
    return g_variant_new_boolean(TRUE);
  }

  void start(GDBusConnection* connection) {
    // Parsed once per process and never freed; the XML has a single interface, which is index 0
    // below.
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
    // Static because the registration keeps pointing at the vtable; there is no setter, as both
    // properties are read-only.
    static const GDBusInterfaceVTable vtable{on_call, on_get, nullptr, {}};
    // `this` is the user data for both handlers, so the watcher must stay alive while registered;
    // the suite never deletes it.
    g_dbus_connection_register_object(connection, "/StatusNotifierWatcher", node->interfaces[0],
                                      &vtable, this, nullptr, nullptr);
    // No ownership callbacks are given; the suite learns that the name is owned by polling.
    g_bus_own_name_on_connection(connection, "org.kde.StatusNotifierWatcher",
                                 G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
  }
};

// One bus, watcher, host, shell and item for the whole process: the item, like the program's,
// lives until the process ends.
class StatusNotifierItemTest : public ::testing::Test {
 protected:
  // The watcher is up before the item starts, so the item's registration has somewhere to go.
  static void SetUpTestSuite() {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    watcher_connection_ = connect_to_bus(bus_);
    host_ = connect_to_bus(bus_);
    watcher_ = new FakeWatcher;
    watcher_->start(watcher_connection_);
    // Waits until status_notifier_watcher_present reports true before any tray code runs.
    ASSERT_TRUE(serve_until(status_notifier_watcher_present));

    shell_ = new FakeShell;
    shell_->set_window(kMainWindow, {});
    // Both hooks do nothing, so the tests only see what the tray handlers do to the fake shell's
    // window.
    const TrayHooks hooks{[](EventSink&) {}, [](Shell&) {}};
    // setup_tray_and_menu has to leave a tray config on the shell; it is copied below and only its
    // icon is changed.
    ASSERT_TRUE(setup_tray_and_menu(*shell_, hooks).has_value());
    TrayConfig config = *shell_->tray();
    // Red, green, blue, alpha in; alpha, red, green, blue out.
    config.icon = Image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Kept on the heap behind a static so that the capture-less callback can reach it; each menu
    // pop-up appends its (x, y).
    popped_up_ = new std::vector<std::pair<int, int>>;
    ASSERT_TRUE(start_status_notifier_item(std::move(config), *shell_, [](int x, int y) {
                  popped_up_->emplace_back(x, y);
                }).has_value());
    // The item has registered before any test runs.
    ASSERT_TRUE(serve_until([] { return !watcher_->registered.empty(); }));
  }
  // Only the bus is stopped; connections, watcher, shell and vector are left until the process
  // ends.
  static void TearDownTestSuite() { g_test_dbus_stop(bus_); }

  static GVariant* item_call(const char* method, GVariant* parameters) {
    return call(host_, status_notifier_item_name(), "/StatusNotifierItem",
                "org.kde.StatusNotifierItem", method, parameters);
  }
  // Properties.Get answers `(v)`; the inner value is unwrapped and owned by the caller, or null
  // when the call fails.
  static GVariant* property(const char* name) {
    GVariant* reply = call(host_, status_notifier_item_name(), "/StatusNotifierItem",
                           "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (reply == nullptr) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  }
  static std::string printed(const char* name) {
    GVariant* value = property(name);
    if (value == nullptr) return "<none>";
    gchar* text = g_variant_print(value, FALSE);
    std::string out = text;
    g_free(text);
    g_variant_unref(value);
    return out;
  }

  static inline GTestDBus* bus_ = nullptr;
  static inline GDBusConnection* watcher_connection_ = nullptr;
  static inline GDBusConnection* host_ = nullptr;
  static inline FakeWatcher* watcher_ = nullptr;
  static inline FakeShell* shell_ = nullptr;
  static inline std::vector<std::pair<int, int>>* popped_up_ = nullptr;
};

TEST_F(StatusNotifierItemTest, RegistersAnItemThatIsNoMenuWithTheIconAndTheTitle) {
  // Exactly one registration, under the item's own name.
  EXPECT_EQ(watcher_->registered, std::vector<std::string>{status_notifier_item_name()});
  EXPECT_EQ(printed("ItemIsMenu"), "false");
  EXPECT_EQ(printed("Menu"), "'/MenuBar'");
  EXPECT_EQ(printed("Title"), "'Quorlane - Activity Monitor'");
  EXPECT_EQ(printed("ToolTip"), "('', [], 'Quorlane - Activity Monitor', '')");
  // The input bytes are the two pixels (1,2,3,4) and (5,6,7,8); moving alpha first gives (4,1,2,3)
  // and (8,5,6,7) for a 2-by-1 image.
  EXPECT_EQ(printed("IconPixmap"), "[(2, 1, [0x04, 0x01, 0x02, 0x03, 0x08, 0x05, 0x06, 0x07])]");
  EXPECT_EQ(printed("Status"), "'Active'");
}

// With a status-notifier host the icon was an indicator: a left click opened the menu and never
// reached the tray handler, so the window could not be hidden or brought back from the icon.
TEST_F(StatusNotifierItemTest, ALeftClickTogglesTheWindowAndARightClickOnlyOpensTheMenu) {
  using State = FakeShell::WindowState;
  struct Case {
    const char* what;
    const char* method;
    State before;
    State after;
    // Counted over the whole run, since every case shares one item and one vector.
    std::size_t menus;  // menus popped up by the item so far
  };
  // Each State is {visible, minimized, focused}; cases run in order, so the menu count goes to 1
  // at the right click and stays there through the middle click.
  const Case cases[] = {
      {"left click on a shown window hides it",
       "Activate",
       {true, false, true},
       {false, false, false},
       0},
      {"left click on a hidden window shows and focuses it",
       "Activate",
       {false, false, false},
       {true, false, true},
       0},
      {"left click on a minimised window restores it",
       "Activate",
       {true, true, false},
       {true, false, true},
       0},
      {"right click leaves the window as it is",
       "ContextMenu",
       {true, false, true},
       {true, false, true},
       1},
      {"middle click does nothing",
       "SecondaryActivate",
       {false, false, false},
       {false, false, false},
       1},
  };
  for (const auto& c : cases) {
    shell_->set_window(kMainWindow, c.before);
    // Every click method is given the position (12, 34).
    GVariant* reply = item_call(c.method, g_variant_new("(ii)", 12, 34));
    ASSERT_NE(reply, nullptr) << c.what;
    g_variant_unref(reply);
    const auto window = shell_->window(kMainWindow);
    EXPECT_EQ(window->visible, c.after.visible) << c.what;
    EXPECT_EQ(window->minimized, c.after.minimized) << c.what;
    EXPECT_EQ(window->focused, c.after.focused) << c.what;
    EXPECT_EQ(popped_up_->size(), c.menus) << c.what;
  }
  // The single pop-up got the position sent with the ContextMenu call.
  EXPECT_EQ(popped_up_->at(0), std::make_pair(12, 34));
}

TEST_F(StatusNotifierItemTest, TheMenuHoldsTheTwoItemsAndOpenDashboardShowsTheWindow) {
  GVariant* layout = nullptr;
  // GetLayout is asked again until a reply arrives; each failed try returns null and may itself
  // wait out the call timeout.
  ASSERT_TRUE(serve_until([&] {
    layout = call(host_, status_notifier_item_name(), "/MenuBar", "com.canonical.dbusmenu",
                  "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    return layout != nullptr;
  }));
  guint32 revision = 0;
  GVariant* root = nullptr;
  // The reply is the revision and the root item `(id, properties, children)`; child 2 of the root
  // is its array of boxed children.
  g_variant_get(layout, "(u@(ia{sv}av))", &revision, &root);
  GVariant* children = g_variant_get_child_value(root, 2);
  std::vector<std::string> labels;
  std::optional<gint32> toggle;
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant* properties = nullptr;
    g_variant_get(child, "(i@a{sv}av)", &id, &properties, nullptr);
    gchar* label = nullptr;
    // A missing label becomes an empty owned string, so g_free below always has something to free.
    if (!g_variant_lookup(properties, "label", "s", &label)) label = g_strdup("");
    // The menu leaves out properties at their defaults: enabled is the default.
    gboolean enabled = TRUE;
    g_variant_lookup(properties, "enabled", "b", &enabled);
    EXPECT_TRUE(enabled) << label;
    labels.emplace_back(label);
    // Keeps the id of "Open Dashboard" for the Event call below.
    if (labels.back() == "Open Dashboard") toggle = id;
    g_free(label);
    g_variant_unref(properties);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(root);
  g_variant_unref(layout);
  EXPECT_EQ(labels, (std::vector<std::string>{"Open Dashboard", "Quit Quorlane"}));
  ASSERT_TRUE(toggle.has_value());

  // Start hidden and minimised, without focus, so the click has to undo all three.
  shell_->set_window(kMainWindow, {false, true, false});
  GVariant* clicked =
      call(host_, status_notifier_item_name(), "/MenuBar", "com.canonical.dbusmenu", "Event",
           g_variant_new("(isvu)", *toggle, "clicked", g_variant_new_int32(0), 0U));
  ASSERT_NE(clicked, nullptr);
  g_variant_unref(clicked);
  // Polled rather than checked at once, so the window may change only after the reply has come
  // back.
  EXPECT_TRUE(serve_until([] { return shell_->window(kMainWindow)->visible; }));
  EXPECT_FALSE(shell_->window(kMainWindow)->minimized);
  EXPECT_TRUE(shell_->window(kMainWindow)->focused);
}

}  // namespace
}  // namespace quorlane::shell::gtk
