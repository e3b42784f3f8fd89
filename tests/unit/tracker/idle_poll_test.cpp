#include "tracker/idle_poll.hpp"

#include <chrono>

#include "tracker/session_listener.hpp"
#include "tracker_fixture.hpp"

namespace quorlane::tracker {
namespace {

using platform::SessionEventKind;

constexpr platform::WindowId kPlayer = 3;

class IdlePollTest : public TrackerTest {
 protected:
  IdlePollTest() { add_window(kPlayer, "/usr/bin/vlc", "Film.mkv - VLC", 300); }

  // One second passes with `idle_ms` since the last input, then the poll looks.
  void pass_with_idle(std::uint32_t idle_ms) {
    clock_.advance(1000);
    desktop_.set_input_idle_ms(idle_ms);
    poll_.pass();
  }

  Shared<std::uint64_t> threshold_ = make_shared_cell<std::uint64_t>(30);
  IdlePoll poll_{context_, threshold_};
};

TEST_F(IdlePollTest, IdlenessStartsAtTheLastInputAndEndsWithAFreshSample) {
  *last_sample().lock() = LastSample{"code", "main.cpp - Code"};
  pass_with_idle(29'999);
  EXPECT_TRUE(take_events().empty());
  pass_with_idle(31'000);
  EXPECT_EQ(take_events(), std::vector{idle_started(kNow + 2000 - 31'000)});
  EXPECT_TRUE(poll_.was_idle());
  EXPECT_EQ(last_sample().lock()->process_name, "");
  pass_with_idle(32'000);
  EXPECT_TRUE(take_events().empty());
  pass_with_idle(400);
  EXPECT_EQ(take_events(), (std::vector{idle_ended(kNow + 4000),
                                        sample("code", "main.cpp - Code", "normal", kNow + 4000)}));
  EXPECT_FALSE(poll_.was_idle());
}

TEST_F(IdlePollTest, AVideoOrCallInFrontKeepsTheUserFromBecomingIdle) {
  struct Case {
    const char* name;
    std::string title;
    bool fullscreen;
    bool idle;
  };
  const Case cases[] = {
      {"video site", "Lo-fi - YouTube - Google Chrome", false, false},
      {"film page in a window", "Movie night - Google Chrome", false, true},
      {"film page full screen", "Movie night - Google Chrome", true, false},
      {"plain page", "Docs - Google Chrome", false, true},
  };
  desktop_.set_foreground(kBrowser);
  for (const Case& c : cases) {
    platform::FakeWindow window{.title = c.title, .class_name = "Plain", .pid = 200};
    window.caption = !c.fullscreen;
    window.rect = platform::WindowRect{.left = 0, .top = 0, .right = 1920, .bottom = 1080};
    desktop_.put_window(kBrowser, window);
    IdlePoll poll(context_, threshold_);
    desktop_.set_input_idle_ms(45'000);
    poll.pass();
    EXPECT_EQ(poll.was_idle(), c.idle) << c.name;
    take_events();
  }
}

TEST_F(IdlePollTest, OnceIdleOnlyInputEndsIt) {
  desktop_.set_foreground(kEditor);
  pass_with_idle(40'000);
  EXPECT_EQ(take_events(), std::vector{idle_started(kNow + 1000 - 40'000)});
  desktop_.set_foreground(kPlayer);  // passive activity no longer matters
  pass_with_idle(41'000);
  EXPECT_TRUE(take_events().empty());
  EXPECT_TRUE(poll_.was_idle());
}

TEST_F(IdlePollTest, ALockOrSuspendDuringIdlenessForgetsItWithoutIdleEnded) {
  struct Case {
    SessionEventKind away;
    SessionEventKind back;
    const char* reason;
  };
  const Case cases[] = {{SessionEventKind::locked, SessionEventKind::unlocked, "screen_locked"},
                        {SessionEventKind::suspending, SessionEventKind::resumed, "system_sleep"}};
  for (const Case& c : cases) {
    IdlePoll poll(context_, threshold_);
    const std::int64_t start = clock_.now_ms();
    const auto pass = [&](std::uint32_t idle_ms) {
      clock_.advance(1000);
      desktop_.set_input_idle_ms(idle_ms);
      poll.pass();
    };
    pass(40'000);
    handle_session_event(context_, {.kind = c.away});
    pass(41'000);                                      // skipped while away
    handle_session_event(context_, {.kind = c.back});  // still idle: no sample
    EXPECT_EQ(take_events(),
              (std::vector{idle_started(start + 1000 - 40'000), away(c.reason, start + 1000)}))
        << c.reason;
    pass(43'000);  // the interruption is seen: a new idle period, back-dated again
    EXPECT_EQ(take_events(), std::vector{idle_started(start + 3000 - 43'000)}) << c.reason;
    pass(100);
    EXPECT_EQ(take_events(),
              (std::vector{idle_ended(start + 4000),
                           sample("code", "main.cpp - Code", "normal", start + 4000)}))
        << c.reason;
  }
}

TEST_F(IdlePollTest, ReadsTheThresholdAfreshAndCountsUnknownIdleTimeAsInput) {
  *threshold_->lock() = 60;
  pass_with_idle(45'000);
  EXPECT_TRUE(take_events().empty());
  *threshold_->lock() = 30;
  desktop_.set_failing(platform::DesktopCall::input_idle_ms, true);
  poll_.pass();
  EXPECT_TRUE(take_events().empty());
  desktop_.set_failing(platform::DesktopCall::input_idle_ms, false);
  pass_with_idle(45'000);
  EXPECT_EQ(take_events(), std::vector{idle_started(kNow + 2000 - 45'000)});
}

TEST_F(IdlePollTest, TheLoopSleepsASecondBeforeEachPassWhileRunning) {
  auto running = std::make_shared<std::atomic<bool>>(true);
  int passes = 0;
  desktop_.set_input_idle_ms(28'000);
  idle_poll_loop(context_, running, threshold_, [&](std::chrono::milliseconds wait) {
    EXPECT_EQ(wait, std::chrono::milliseconds(1000));
    clock_.advance(wait.count());
    desktop_.set_input_idle_ms(*desktop_.input_idle_ms() + 1000);
    if (++passes == 3) running->store(false);
  });
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(take_events(), std::vector{idle_started(kNow + 2000 - 30'000)});
}

}  // namespace
}  // namespace quorlane::tracker
