#include "tracker/session_listener.hpp"

#include <chrono>
#include <thread>

#include "platform/fakes/fake_session_events.hpp"
#include "platform/wake_fd.hpp"
#include "tracker_fixture.hpp"

namespace quorlane::tracker {
namespace {

using platform::SessionEvent;
using platform::SessionEventKind;

class SessionListenerTest : public TrackerTest {
 protected:
  void on(SessionEventKind kind, platform::WindowId window = platform::kNoWindow) {
    handle_session_event(context_, SessionEvent{.kind = kind, .window = window});
  }
};

TEST_F(SessionListenerTest, WindowEventsSampleTheEventsWindowAndTitlesOnlyInFront) {
  on(SessionEventKind::title_changed, kBrowser);  // not in front: ignored
  EXPECT_TRUE(take_events().empty());
  on(SessionEventKind::foreground_changed, kBrowser);
  desktop_.set_foreground(kBrowser);
  desktop_.put_window(kBrowser,
                      {.title = "News - Google Chrome", .class_name = "Plain", .pid = 200});
  on(SessionEventKind::title_changed, kBrowser);
  EXPECT_EQ(take_events(), (std::vector{sample("chrome", "Inbox - Gmail - Google Chrome"),
                                        sample("chrome", "News - Google Chrome")}));
}

TEST_F(SessionListenerTest, LockThenUnlockSamplesTheSameWindowAgain) {
  on(SessionEventKind::foreground_changed, kEditor);
  clock_.advance(5000);
  on(SessionEventKind::locked);
  EXPECT_TRUE(screen_locked().load());
  EXPECT_TRUE(sampling_interrupted().exchange(false));
  on(SessionEventKind::foreground_changed, kEditor);  // dropped while locked
  clock_.advance(5000);
  on(SessionEventKind::unlocked);
  EXPECT_FALSE(screen_locked().load());
  EXPECT_TRUE(sampling_interrupted().load());
  EXPECT_EQ(take_events(),
            (std::vector{sample("code", "main.cpp - Code"), away("screen_locked", kNow + 5000),
                         sample("code", "main.cpp - Code", "normal", kNow + 10000)}));
}

TEST_F(SessionListenerTest, ResumingIntoALockedSessionWaitsForTheUnlock) {
  on(SessionEventKind::suspending);
  on(SessionEventKind::locked);
  on(SessionEventKind::resumed);
  EXPECT_EQ(take_events(), (std::vector{away("system_sleep", kNow), away("screen_locked", kNow)}));
  on(SessionEventKind::unlocked);
  EXPECT_EQ(take_events(), std::vector{sample("code", "main.cpp - Code")});
  // Unlocking while still asleep samples nothing; the resume does.
  on(SessionEventKind::suspending);
  on(SessionEventKind::locked);
  on(SessionEventKind::unlocked);
  on(SessionEventKind::resumed);
  EXPECT_EQ(take_events(), (std::vector{away("system_sleep", kNow), away("screen_locked", kNow),
                                        sample("code", "main.cpp - Code")}));
}

// Runs the listener thread on the fake desktop and a fake session source.
class ListenerThreadTest : public TrackerTest {
 protected:
  ~ListenerThreadTest() override { stop(); }
  void start() {
    running_->store(true);
    thread_ = std::thread(session_listener_thread, context_, running_,
                          ListenerInputs{.session_events = &session_, .quit_fd = quit_.fd()});
  }
  void stop() {
    quit_.signal();
    if (thread_.joinable()) thread_.join();
  }
  // The next event on the channel, waiting up to two seconds.
  std::optional<TrackerEvent> next_event() {
    for (int i = 0; i < 200; ++i) {
      if (auto event = channel_->try_receive()) return event;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  platform::FakeSessionEvents session_;
  platform::WakeFd quit_;
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

TEST_F(ListenerThreadTest, SamplesAtStartAndHandlesWindowAndSessionEvents) {
  start();
  EXPECT_EQ(next_event(), sample("code", "main.cpp - Code"));
  desktop_.activate(kBrowser);
  EXPECT_EQ(next_event(), sample("chrome", "Inbox - Gmail - Google Chrome"));
  session_.push({.kind = SessionEventKind::locked});
  EXPECT_EQ(next_event(), away("screen_locked", kNow));
  stop();
  EXPECT_TRUE(take_events().empty());
}

TEST_F(ListenerThreadTest, RecordsNothingUntilTheDisplayComes) {
  desktop_.set_display_present(false);
  start();
  desktop_.activate(kBrowser);  // an event without a display finds no window
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(take_events().empty());
  desktop_.set_display_present(true);
  EXPECT_EQ(next_event(), sample("chrome", "Inbox - Gmail - Google Chrome"));
}

TEST_F(ListenerThreadTest, EndsAfterItsFirstSampleWhenNotRunning) {
  thread_ = std::thread(session_listener_thread, context_, running_, ListenerInputs{});
  thread_.join();
  EXPECT_EQ(take_events(), std::vector{sample("code", "main.cpp - Code")});
}

}  // namespace
}  // namespace quorlane::tracker
