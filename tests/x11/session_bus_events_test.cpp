#include "platform/dbus/session_bus_events.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/child_process.hpp"
#include "support/pump.hpp"

namespace quorlane::platform {
namespace {

using namespace std::chrono_literals;
using testing::pump;

constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_32";

// A second connection to the private bus that plays logind and the screensaver.
class BusPeer {
 public:
  explicit BusPeer(const std::string& address) {
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (bus_ == nullptr) throw std::runtime_error("cannot reach the private bus");
  }
  ~BusPeer() {
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
  BusPeer(const BusPeer&) = delete;
  BusPeer& operator=(const BusPeer&) = delete;

  void own(const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name, 0U), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (reply == nullptr) throw std::runtime_error("cannot own a name");
    g_variant_unref(reply);
  }

  // Emits a signal to everyone; `body` may be null.
  void emit(const char* path, const char* interface, const char* member, GVariant* body) {
    g_dbus_connection_emit_signal(bus_, nullptr, path, interface, member, body, nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

  void sleep(bool starting) {
    emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
         g_variant_new("(b)", starting));
  }
  void session(const char* member, const char* path = kSessionPath) {
    emit(path, "org.freedesktop.login1.Session", member, nullptr);
  }
  void locked_hint(bool locked) {
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&changed, "{sv}", "LockedHint", g_variant_new_boolean(locked));
    emit(kSessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
         g_variant_new("(sa{sv}as)", "org.freedesktop.login1.Session", &changed, nullptr));
  }
  void screensaver(bool active) {
    emit("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
         g_variant_new("(b)", active));
  }

 private:
  GDBusConnection* bus_ = nullptr;
};

SessionEvent event(SessionEventKind kind) { return {.kind = kind}; }

class SessionBusEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_.own("org.freedesktop.login1");
    peer_.own("org.freedesktop.ScreenSaver");
    source_ = make_session_bus_events({.system_bus_address = daemon_.address(),
                                       .session_bus_address = daemon_.address(),
                                       .login_session_path = kSessionPath});
  }
  std::vector<SessionEvent> arrived(std::size_t expected) {
    return testing::arrived(*source_, expected);
  }

  testing::DbusDaemon daemon_;
  BusPeer peer_{daemon_.address()};
  std::unique_ptr<SessionEventSource> source_;
};

TEST_F(SessionBusEventsTest, LockNoticesFromEverySourceBecomeTransitions) {
  peer_.session("Lock");
  peer_.locked_hint(true);
  peer_.screensaver(true);
  EXPECT_EQ(arrived(1), std::vector{event(SessionEventKind::locked)});
  peer_.session("Unlock");
  peer_.screensaver(false);
  EXPECT_EQ(arrived(1), std::vector{event(SessionEventKind::unlocked)});
  // Logind and the screensaver speak on different buses, whose signals keep no order between
  // them; so each step waits for the one before.
  peer_.screensaver(true);
  EXPECT_EQ(arrived(1), std::vector{event(SessionEventKind::locked)});
  peer_.locked_hint(false);
  EXPECT_EQ(arrived(1), std::vector{event(SessionEventKind::unlocked)});
}

TEST_F(SessionBusEventsTest, SuspendAndResumeBecomeTransitions) {
  peer_.sleep(true);
  peer_.sleep(true);
  peer_.sleep(false);
  EXPECT_EQ(arrived(2),
            (std::vector{event(SessionEventKind::suspending), event(SessionEventKind::resumed)}));
}

TEST_F(SessionBusEventsTest, IgnoresStrangersOtherSessionsAndMalformedSignals) {
  BusPeer stranger(daemon_.address());
  stranger.session("Lock");
  stranger.sleep(true);
  peer_.session("Lock", "/org/freedesktop/login1/session/_99");
  peer_.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
             g_variant_new("(s)", "yes"));
  peer_.emit("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
             nullptr);
  // Only the peer that owns the names is heard.
  peer_.sleep(true);
  EXPECT_EQ(arrived(1), std::vector{event(SessionEventKind::suspending)});
}

TEST(SessionBusEventsUnreachableTest, ABusThatCannotBeReachedGivesNoEventsAndNoFailure) {
  const auto source = make_session_bus_events({.system_bus_address = "unix:path=/nonexistent/a",
                                               .session_bus_address = "unix:path=/nonexistent/b",
                                               .login_session_path = kSessionPath});
  EXPECT_TRUE(pump(*source, 100ms).empty());
}

}  // namespace
}  // namespace quorlane::platform
