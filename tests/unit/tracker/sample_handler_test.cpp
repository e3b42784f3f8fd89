#include "tracker/sample_handler.hpp"

#include <chrono>
#include <thread>
#include <vector>

#include "tracker/tracker_reset.hpp"
#include "tracker_fixture.hpp"

namespace quorlane::tracker {
namespace {

using platform::WindowRect;

class SampleHandlerTest : public TrackerTest {
 protected:
  void handle(const std::string& process, const std::string& title) {
    handle_window_sample(context_, process, title);
  }
  LastSample remembered() { return *last_sample().lock(); }
};

TEST_F(SampleHandlerTest, SendsTheWindowStateAndMonitorCountOfTheWindowInFront) {
  struct Case {
    const char* name;
    bool maximized;
    bool fullscreen;
    std::uint32_t monitors;
    const char* state;
    std::uint32_t sent_monitors;
  };
  const Case cases[] = {
      {"plain", false, false, 1, "normal", 1},
      {"maximised", true, false, 2, "maximized", 2},
      {"full screen wins", true, true, 3, "fullscreen", 3},
      {"no monitors known", false, false, 0, "normal", 1},
  };
  for (const Case& c : cases) {
    platform::FakeWindow front{.title = "t", .class_name = "Plain", .pid = 100};
    front.maximized = c.maximized;
    front.caption = !c.fullscreen;
    front.rect = WindowRect{.left = 0, .top = 0, .right = 1920, .bottom = 1080};
    desktop_.put_window(kEditor, front);
    desktop_.set_monitor_count(c.monitors);
    clock_.advance(1000);
    clear_last_sample();
    handle("code", c.name);
    EXPECT_EQ(take_events(),
              std::vector{sample("code", c.name, c.state, clock_.now_ms(), c.sent_monitors)})
        << c.name;
  }
}

TEST_F(SampleHandlerTest, DropsRepeatsAndTitleChangesOutsideBrowsers) {
  handle("code", "a.cpp");
  handle("code", "a.cpp");
  handle("code", "b.cpp");  // same program, new title: nothing, and "a.cpp" stays remembered
  EXPECT_EQ(remembered().window_title, "a.cpp");
  handle("chrome", "Inbox");
  handle("chrome", "News");  // a browser's new title is a new page
  handle("chrome", "News");
  handle("Code", "a.cpp");  // byte-exact: another letter case is another process
  EXPECT_EQ(take_events(), (std::vector{sample("code", "a.cpp"), sample("chrome", "Inbox"),
                                        sample("chrome", "News"), sample("Code", "a.cpp")}));
  clear_last_sample();
  handle("Code", "a.cpp");
  EXPECT_EQ(take_events(), std::vector{sample("Code", "a.cpp")});
}

TEST_F(SampleHandlerTest, AnIdleUserIsRecordedOnlyWatchingOrInACall) {
  desktop_.set_input_idle_ms(30'000);  // exactly the threshold: idle
  handle("code", "main.cpp");
  EXPECT_TRUE(take_events().empty());
  EXPECT_EQ(remembered().process_name, "");
  handle("vlc", "Film.mkv");
  EXPECT_EQ(take_events(), std::vector{sample("vlc", "Film.mkv")});

  desktop_.set_input_idle_ms(29'999);
  handle("code", "main.cpp");
  EXPECT_EQ(take_events(), std::vector{sample("code", "main.cpp")});

  // Unknown idle time counts as input just now; a threshold of 0 makes everyone idle.
  desktop_.set_input_idle_ms(std::nullopt);
  handle("chrome", "Docs");
  *idle_threshold().lock() = 0;
  handle("chrome", "Mail");
  EXPECT_EQ(take_events(), std::vector{sample("chrome", "Docs")});
}

TEST_F(SampleHandlerTest, NothingIsSentWhileLockedOrAsleep) {
  screen_locked().store(true);
  handle("code", "main.cpp");
  screen_locked().store(false);
  system_sleeping().store(true);
  handle("code", "main.cpp");
  EXPECT_TRUE(take_events().empty());
  EXPECT_EQ(remembered().process_name, "");
}

TEST_F(SampleHandlerTest, TheResetSamplesTheWindowInFrontAgain) {
  handle("code", "main.cpp - Code");
  take_events();
  reset_tracker_state(context_);
  EXPECT_EQ(take_events(), std::vector{sample("code", "main.cpp - Code")});
}

// The handler runs on three threads at once. When it remembered a window and sent its sample in
// two separate steps, a rival call could remember and send its own window in between, and the
// channel ended on another window than the one remembered.
TEST_F(SampleHandlerTest, TheChannelEndsOnTheWindowItRemembers) {
  std::thread rival;
  // Between remembering "First" and sending it, the handler asks for the monitor count.
  desktop_.on_next_call(platform::DesktopCall::monitor_count, [&] {
    rival = std::thread([this] { handle("chrome", "Rival"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room to overtake, if it can
  });
  handle("chrome", "First");
  rival.join();
  EXPECT_EQ(take_events(), (std::vector{sample("chrome", "First"), sample("chrome", "Rival")}));
  EXPECT_EQ(remembered().window_title, "Rival");
}

}  // namespace
}  // namespace quorlane::tracker
