#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/clock.hpp"
#include "platform/dbus/session_bus_events.hpp"
#include "platform/wake_fd.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "support/child_process.hpp"
#include "support/test_support.hpp"
#include "support/x_client.hpp"
#include "tracker/idle_poll.hpp"
#include "tracker/session_listener.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::tracker {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_32";

// The tracker on a real X server and a private bus: a window of this test program, and one of a
// program whose executable is called "firefox" (a copy of xev), so that it counts as a browser.
class SessionListenerX11Test : public ::testing::Test {
 protected:
  SessionListenerX11Test() {
    clear_last_sample();
    screen_locked().store(false);
    system_sleeping().store(false);
    sampling_interrupted().store(false);
    install_tracker_sender(channel_);
    const auto browser = programs_.path() / "firefox";
    std::filesystem::copy_file("/usr/bin/xev", browser);
    setenv("DISPLAY", server_.display().c_str(), 1);
    browser_process_ = std::make_unique<testing::ChildProcess>(
        std::vector<std::string>{browser.string(), "-name", "Start - Mozilla Firefox"});
    browser_ = client_.wait_for_window("Start - Mozilla Firefox");
    editor_ = client_.create_window("Editor", "notes.txt", static_cast<std::uint32_t>(getpid()));
  }
  ~SessionListenerX11Test() override {
    quit_.signal();
    if (listener_.joinable()) listener_.join();
  }

  void start_listener() {
    running_->store(true);
    listener_ =
        std::thread(session_listener_thread, context_, running_,
                    ListenerInputs{.session_events = session_events_.get(), .quit_fd = quit_.fd()});
  }

  // The next event on the channel, waiting up to five seconds.
  std::optional<TrackerEvent> next_event() {
    for (int i = 0; i < 500; ++i) {
      if (auto event = channel_->try_receive()) return event;
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  static TrackerEvent sample(const std::string& process, const std::string& title) {
    return Sample{.process_name = process,
                  .window_title = title,
                  .window_state = "normal",
                  .timestamp_ms = kNow,
                  .monitor_count = 1,
                  .wall_minus_monotonic_ms = kNow};
  }

  // Emits a signal on the private bus from a connection that owns the logind name.
  void emit_login_signal(const char* path, const char* interface, const char* member,
                         GVariant* body) {
    g_dbus_connection_emit_signal(login_, nullptr, path, interface, member, body, nullptr);
    g_dbus_connection_flush_sync(login_, nullptr, nullptr);
  }

  testing::XvfbServer server_;
  testing::XClient client_{server_.display()};
  testing::DbusDaemon bus_;
  testing::TempDir programs_;
  std::unique_ptr<testing::ChildProcess> browser_process_;
  xcb_window_t browser_ = 0;
  xcb_window_t editor_ = 0;
  std::unique_ptr<platform::Desktop> desktop_ =
      platform::make_x11_desktop(server_.display()).value();
  GDBusConnection* login_ = [this] {
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        bus_.address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.login1", 0U), nullptr, G_DBUS_CALL_FLAGS_NONE, 1000,
        nullptr, nullptr);
    g_variant_unref(reply);
    return bus;
  }();
  std::unique_ptr<platform::SessionEventSource> session_events_ =
      platform::make_session_bus_events({.system_bus_address = bus_.address(),
                                         .session_bus_address = bus_.address(),
                                         .login_session_path = kSessionPath});
  FixedClock clock_{kNow};
  TrackerContext context_{.desktop = desktop_.get(), .clock = &clock_};
  std::shared_ptr<TrackerChannel> channel_ = std::make_shared<TrackerChannel>();
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  platform::WakeFd quit_;
  std::thread listener_;
};

const std::string& test_program_name() {
  static const std::string name = std::filesystem::read_symlink("/proc/self/exe").filename();
  return name;
}

TEST_F(SessionListenerX11Test, SamplesForegroundAndTitleChangesOfTheRealDesktop) {
  client_.set_active(editor_);
  start_listener();
  EXPECT_EQ(next_event(), sample(test_program_name(), "notes.txt"));

  client_.set_active(browser_);
  EXPECT_EQ(next_event(), sample("firefox", "Start - Mozilla Firefox"));
  client_.set_title(editor_, "draft.txt");  // not in front: nothing
  client_.set_title(browser_, "News - Mozilla Firefox");
  EXPECT_EQ(next_event(), sample("firefox", "News - Mozilla Firefox"));

  client_.set_active(editor_);
  EXPECT_EQ(next_event(), sample(test_program_name(), "draft.txt"));
  EXPECT_EQ(channel_->try_receive(), std::nullopt);
}

TEST_F(SessionListenerX11Test, LockAndSuspendFromTheBusEndAndRestartTheInterval) {
  client_.set_active(editor_);
  start_listener();
  EXPECT_EQ(next_event(), sample(test_program_name(), "notes.txt"));

  emit_login_signal(kSessionPath, "org.freedesktop.login1.Session", "Lock", nullptr);
  EXPECT_EQ(next_event(),
            TrackerEvent(Away{
                .reason = "screen_locked", .timestamp_ms = kNow, .wall_minus_monotonic_ms = kNow}));
  emit_login_signal(kSessionPath, "org.freedesktop.login1.Session", "Unlock", nullptr);
  EXPECT_EQ(next_event(), sample(test_program_name(), "notes.txt"));

  emit_login_signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                    g_variant_new("(b)", TRUE));
  EXPECT_EQ(next_event(),
            TrackerEvent(Away{
                .reason = "system_sleep", .timestamp_ms = kNow, .wall_minus_monotonic_ms = kNow}));
  emit_login_signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                    g_variant_new("(b)", FALSE));
  EXPECT_EQ(next_event(), sample(test_program_name(), "notes.txt"));
}

TEST_F(SessionListenerX11Test, TheIdlePollSeesTheServersIdleTimeAndXdotoolInput) {
  client_.set_active(editor_);
  IdlePoll poll(context_, make_shared_cell<std::uint64_t>(1));
  std::this_thread::sleep_for(1200ms);  // no input for more than the 1 s threshold
  poll.pass();
  const auto started = next_event();
  ASSERT_TRUE(started && std::holds_alternative<IdleStarted>(*started));
  EXPECT_LE(std::get<IdleStarted>(*started).timestamp_ms, kNow - 1000);

  testing::ChildProcess({"xdotool", "mousemove", "40", "40"}).wait();
  poll.pass();
  EXPECT_EQ(next_event(),
            TrackerEvent(IdleEnded{.timestamp_ms = kNow, .wall_minus_monotonic_ms = kNow}));
  EXPECT_EQ(next_event(), sample(test_program_name(), "notes.txt"));
}

}  // namespace
}  // namespace quorlane::tracker
