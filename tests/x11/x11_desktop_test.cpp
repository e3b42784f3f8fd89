/*
 * Checks the X11 Desktop backend against a real virtual X server, with a separate XClient playing
 * the programs and the window manager. The server and the client are shared by every fixture test,
 * while each test builds a new backend and clears the root properties left by earlier tests.
 * Windows made through the fixture are destroyed after each test. Event tests use arrived, which
 * waits for the expected number of events and then a short extra while, so an unwanted event shows
 * up as an extra entry.
 */
#include "platform/x11/x11_desktop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/child_process.hpp"
#include "support/pump.hpp"
#include "support/x_client.hpp"
#include "tracker/window_probe.hpp"

namespace quorlane::platform {
namespace {

using namespace std::chrono_literals;
using testing::arrived;
using testing::pump;
using testing::XClient;
using testing::XvfbServer;

// Expected events set only kind and window, so comparisons rely on every other field keeping its
// default.
SessionEvent foreground(WindowId w) {
  return {.kind = SessionEventKind::foreground_changed, .window = w};
}
SessionEvent retitled(WindowId w) { return {.kind = SessionEventKind::title_changed, .window = w}; }

class X11DesktopTest : public ::testing::Test {
 protected:
  // Created once per suite and deleted in reverse order, so the client disconnects before the
  // server goes away.
  static void SetUpTestSuite() {
    server_ = new XvfbServer();
    client_ = new XClient(server_->display());
  }
  static void TearDownTestSuite() {
    delete client_;
    delete server_;
  }
  // A new backend per test keeps event state from leaking between tests; the two root properties
  // are removed because the shared server keeps them between tests.
  void SetUp() override {
    desktop_ = make_x11_desktop(server_->display()).value();
    client_->remove_property(client_->root(), "_NET_ACTIVE_WINDOW");
    client_->remove_property(client_->root(), "_NET_CURRENT_DESKTOP");
  }
  // Only windows made through window() are destroyed here; a test that calls create_window
  // directly has to clean up itself.
  void TearDown() override {
    for (const xcb_window_t w : windows_) client_->destroy(w);
  }
  xcb_window_t window(const std::string& wm_class, const std::string& title,
                      std::uint32_t pid = static_cast<std::uint32_t>(getpid())) {
    windows_.push_back(client_->create_window(wm_class, title, pid));
    return windows_.back();
  }

  static XvfbServer* server_;
  static XClient* client_;
  std::unique_ptr<Desktop> desktop_;
  std::vector<xcb_window_t> windows_;
};

XvfbServer* X11DesktopTest::server_ = nullptr;
XClient* X11DesktopTest::client_ = nullptr;

TEST_F(X11DesktopTest, ReportsWhatAPlainWindowShows) {
  const xcb_window_t w = window("Editor", "Notes — ünïcode");
  EXPECT_TRUE(desktop_->exists(w));
  EXPECT_TRUE(desktop_->is_visible(w));
  EXPECT_FALSE(desktop_->is_minimized(w));
  EXPECT_FALSE(desktop_->is_maximized(w));
  EXPECT_TRUE(desktop_->has_caption(w));
  // create_window places windows at 10,10 with a default size of 400×300, so the right and bottom
  // edges are 410 and 310.
  EXPECT_EQ(desktop_->rect(w), (WindowRect{.left = 10, .top = 10, .right = 410, .bottom = 310}));
  EXPECT_EQ(desktop_->title(w, 150ms), "Notes — ünïcode");
  EXPECT_EQ(desktop_->class_name(w), "Editor");
  // SetUp removed _NET_CURRENT_DESKTOP, so the backend has no desktop to compare with.
  EXPECT_EQ(desktop_->is_cloaked(w), std::nullopt);  // no desktops announced
  // The X-Resource extension names this process, whatever _NET_WM_PID claims.
  const xcb_window_t claimed = window("Other", "x", 1);
  // This window claims pid 1, yet the expected owner is this process.
  EXPECT_EQ(desktop_->owner_pid(claimed), static_cast<std::uint32_t>(getpid()));
  EXPECT_EQ(desktop_->process_image(static_cast<std::uint32_t>(getpid())),
            std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST_F(X11DesktopTest, ReadsALatin1TitleWhenNoUtf8TitleIsSet) {
  const xcb_window_t w = window("Old", "unused");
  // The Latin-1 bytes \xe9 and \xe8 are expected back as UTF-8 é and è.
  client_->set_legacy_title(w, "caf\xe9 cr\xe8me");
  EXPECT_EQ(desktop_->title(w, 150ms), "café crème");
}

TEST_F(X11DesktopTest, WindowStatesComeFromTheWindowManagerProperties) {
  struct Case {
    const char* name;
    std::function<void(XClient&, xcb_window_t)> set;
    std::function<bool(Desktop&, WindowId)> query;
    bool expected;
  };
  // The helpers return setters, so each case only names its property and values.
  const auto atoms = [](const std::vector<std::string>& names) {
    return [names](XClient& c, xcb_window_t w) { c.set_atoms(w, "_NET_WM_STATE", names); };
  };
  const auto cardinals = [](const std::string& property, const std::vector<std::uint32_t>& values) {
    return [=](XClient& c, xcb_window_t w) { c.set_cardinals(w, property, values); };
  };
  const auto maximized = [](Desktop& d, WindowId w) { return d.is_maximized(w); };
  const auto minimized = [](Desktop& d, WindowId w) { return d.is_minimized(w); };
  const auto caption = [](Desktop& d, WindowId w) { return d.has_caption(w); };
  const auto cloaked = [](Desktop& d, WindowId w) { return d.is_cloaked(w).value_or(false); };
  const auto on_desktop = [](std::uint32_t desktop) {
    return [desktop](XClient& c, xcb_window_t w) {
      // The current desktop is always 1, so a window on desktop 0 counts as cloaked; 0xFFFFFFFF,
      // the EWMH value for all desktops, does not.
      c.set_cardinals(c.root(), "_NET_CURRENT_DESKTOP", {1});
      c.set_cardinals(w, "_NET_WM_DESKTOP", {desktop});
    };
  };
  // The Motif hints are flags, functions, decorations and two more fields; flag 2 makes the
  // decorations field count, 8 is the title, and with bit 1 set the listed bits are excluded, so
  // 1|8 means everything but the title. WM_STATE 3 is iconic and 1 is normal.
  const std::vector<Case> cases = {
      {"both ways maximised",
       atoms({"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}), maximized, true},
      {"one way only", atoms({"_NET_WM_STATE_MAXIMIZED_VERT"}), maximized, false},
      {"hidden", atoms({"_NET_WM_STATE_HIDDEN"}), minimized, true},
      {"iconic", cardinals("WM_STATE", {3, 0}), minimized, true},
      {"normal", cardinals("WM_STATE", {1, 0}), minimized, false},
      {"full screen", atoms({"_NET_WM_STATE_FULLSCREEN"}), caption, false},
      {"no decorations", cardinals("_MOTIF_WM_HINTS", {2, 0, 0, 0, 0}), caption, false},
      {"title only", cardinals("_MOTIF_WM_HINTS", {2, 0, 8, 0, 0}), caption, true},
      {"all but the title", cardinals("_MOTIF_WM_HINTS", {2, 0, 1 | 8, 0, 0}), caption, false},
      {"other desktop", on_desktop(0), cloaked, true},
      {"shown desktop", on_desktop(1), cloaked, false},
      {"every desktop", on_desktop(0xFFFFFFFF), cloaked, false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh window titled by its name, so one case's properties cannot reach
    // another.
    const xcb_window_t w = window("States", c.name);
    c.set(*client_, w);
    EXPECT_EQ(c.query(*desktop_, w), c.expected) << c.name;
  }
}

// Panels, docks and the desktop window of a Linux session were recorded as work when clicked.
TEST_F(X11DesktopTest, TheProbeRefusesTheDesktopsOwnWindowsByTheirType) {
  struct Case {
    const char* name;
    std::vector<std::string> types;
    WindowType type;
    bool refused;
  };
  // Unknown type atoms are skipped and the first known one decides; no property at all means
  // normal.
  const std::vector<Case> cases = {
      {"untyped", {}, WindowType::normal, false},
      {"normal", {"_NET_WM_WINDOW_TYPE_NORMAL"}, WindowType::normal, false},
      {"dialog", {"_NET_WM_WINDOW_TYPE_DIALOG"}, WindowType::dialog, false},
      {"dock", {"_NET_WM_WINDOW_TYPE_DOCK"}, WindowType::dock, true},
      {"desktop", {"_NET_WM_WINDOW_TYPE_DESKTOP"}, WindowType::desktop, true},
      {"notification", {"_NET_WM_WINDOW_TYPE_NOTIFICATION"}, WindowType::notification, true},
      {"popup menu", {"_NET_WM_WINDOW_TYPE_POPUP_MENU"}, WindowType::popup_menu, true},
      {"unknown type first",
       {"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_DOCK"},
       WindowType::dock,
       true},
      {"first known type wins",
       {"_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DOCK"},
       WindowType::normal,
       false},
  };
  for (const Case& c : cases) {
    const xcb_window_t w = window("Panel", c.name);
    // The untyped case sets nothing, so the property is absent rather than empty.
    if (!c.types.empty()) client_->set_atoms(w, "_NET_WM_WINDOW_TYPE", c.types);
    EXPECT_EQ(desktop_->window_type(w), c.type) << c.name;
    // The probe refuses the window when it returns no value; refused must match exactly the dock,
    // desktop, notification and popup-menu cases.
    EXPECT_EQ(!tracker::probe_foreground_window(*desktop_, w).has_value(), c.refused) << c.name;
  }
}

TEST_F(X11DesktopTest, AGoneWindowReportsFailureValues) {
  // Made with create_window rather than window(), so TearDown does not destroy it a second time.
  const xcb_window_t w = client_->create_window("Gone", "soon gone", 42);
  client_->destroy(w);
  EXPECT_FALSE(desktop_->exists(w));
  EXPECT_FALSE(desktop_->is_visible(w));
  EXPECT_FALSE(desktop_->has_caption(w));
  EXPECT_EQ(desktop_->rect(w), std::nullopt);
  EXPECT_EQ(desktop_->title(w, 150ms), std::nullopt);
  EXPECT_EQ(desktop_->class_name(w), "");
  EXPECT_EQ(desktop_->window_type(w), WindowType::normal);
  EXPECT_EQ(desktop_->owner_pid(w), 0U);
  // kNoWindow must also report as absent.
  EXPECT_FALSE(desktop_->exists(kNoWindow));
}

TEST_F(X11DesktopTest, TheActiveWindowIsInFrontAndTheFocusStandsInWithoutOne) {
  const xcb_window_t first = window("First", "one");
  const xcb_window_t second = window("Second", "two");
  // SetUp removed _NET_ACTIVE_WINDOW, so the input focus stands in for it.
  client_->focus(first);
  EXPECT_EQ(desktop_->foreground(), first);
  client_->set_active(second);
  EXPECT_EQ(desktop_->foreground(), second);
  // An active window set to None gives kNoWindow even though the focus is still on first; the
  // focus is used only while the property is absent.
  client_->set_active(XCB_NONE);
  EXPECT_EQ(desktop_->foreground(), kNoWindow);
}

// The expectations assume the server offers a single 1280×800 output.
TEST_F(X11DesktopTest, ScreensComeFromRandr) {
  EXPECT_EQ(desktop_->monitor_count(), 1U);
  EXPECT_EQ(desktop_->screen_size(), (ScreenSize{.width = 1280, .height = 800}));
}

TEST_F(X11DesktopTest, ReportsForegroundChangesAndTitleChangesOfTheFrontWindowOnly) {
  const xcb_window_t first = window("First", "one");
  const xcb_window_t second = window("Second", "two");
  client_->set_active(first);
  SessionEventSource& events = desktop_->window_events();
  // Connecting reports the window in front.
  EXPECT_EQ(arrived(events, 1), std::vector{foreground(first)});

  client_->set_title(first, "one, edited");
  client_->set_title(second, "two, edited");
  // The second window is not in front, so its title change must not appear; the 100 ms extra wait
  // would catch it.
  EXPECT_EQ(arrived(events, 1), std::vector{retitled(first)});

  client_->set_active(second);
  EXPECT_EQ(arrived(events, 1), std::vector{foreground(second)});
  client_->set_title(first, "one, again");
  // This makes two property changes, deleting _NET_WM_NAME and writing WM_NAME, and each is
  // expected as its own title event.
  client_->set_legacy_title(second, "two, legacy");  // _NET_WM_NAME goes, WM_NAME changes
  EXPECT_EQ(arrived(events, 2), (std::vector{retitled(second), retitled(second)}));

  // Without _NET_ACTIVE_WINDOW the input focus is followed.
  client_->remove_property(client_->root(), "_NET_ACTIVE_WINDOW");
  client_->focus(first);
  EXPECT_EQ(arrived(events, 1), std::vector{foreground(first)});
}

TEST_F(X11DesktopTest, IdleTimeGrowsWithoutInputAndRestartsWithInput) {
  const auto before = desktop_->input_idle_ms();
  ASSERT_TRUE(before.has_value());
  std::this_thread::sleep_for(300ms);
  const auto later = desktop_->input_idle_ms();
  ASSERT_TRUE(later.has_value());
  // 250 instead of 300 leaves slack for timer granularity.
  EXPECT_GE(*later, *before + 250);

  // DISPLAY points xdotool at the test server; its pointer motion counts as input and restarts the
  // idle time.
  setenv("DISPLAY", server_->display().c_str(), 1);
  testing::ChildProcess({"xdotool", "mousemove", "17", "23"}).wait();
  EXPECT_LT(desktop_->input_idle_ms().value_or(UINT32_MAX), *later);
}

TEST(X11DesktopFactoryTest, RefusesADisplayNameThatCannotBeParsed) {
  const auto desktop = make_x11_desktop("no display here");
  ASSERT_FALSE(desktop.has_value());
  // The factory reports a parse failure as an error value with this text rather than throwing.
  EXPECT_EQ(desktop.error(), "Invalid X display name: no display here");
}

TEST(X11DesktopLostDisplayTest, ReportsNothingWithoutTheDisplayAndResumesWhenItReturns) {
  auto server = std::make_unique<XvfbServer>();
  const std::string display = server->display();
  auto desktop = make_x11_desktop(display).value();
  {
    // The inner scope disconnects this client before the server stops.
    XClient client(display);
    const xcb_window_t w = client.create_window("Lost", "lost", 1);
    client.set_active(w);
    EXPECT_EQ(desktop->foreground(), w);
    EXPECT_EQ(arrived(desktop->window_events(), 1), std::vector{foreground(w)});
  }
  server->stop();
  EXPECT_EQ(desktop->foreground(), kNoWindow);
  EXPECT_EQ(desktop->input_idle_ms(), std::nullopt);
  // After the server is gone, the source must stay quiet for 300 ms instead of reporting errors as
  // events.
  EXPECT_TRUE(pump(desktop->window_events(), 300ms).empty());

  // The same display number again: the backend finds it by itself.
  ASSERT_TRUE(server->restart()) << server->failure();
  XClient client(display);
  const xcb_window_t w = client.create_window("Back", "back", 1);
  client.set_active(w);
  // No new backend is made: the same object must reconnect and report the new front window.
  EXPECT_EQ(arrived(desktop->window_events(), 1), std::vector{foreground(w)});
  EXPECT_EQ(desktop->foreground(), w);
}

}  // namespace
}  // namespace quorlane::platform
