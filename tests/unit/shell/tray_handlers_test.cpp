// The tray, menu and close-to-tray rules on the shell interface, against the fake shell: which
// pointer events act, what each window state leads to, failing window calls, the menu items,
// and quitting through the flush.
#include "shell/tray_handlers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "shell/app_context.hpp"
#include "shell/fakes/fake_shell.hpp"

namespace quorlane::shell {
namespace {

using Calls = std::vector<std::string>;
using Events = std::vector<std::string>;

class TrayHandlersTest : public ::testing::Test {
 protected:
  // SetUp gives "main" a default-constructed state. The publish hook records each sink handed to
  // it. The flush hook counts its calls and expects the fake to show no termination yet, so a
  // flush that runs after the exit fails whichever test caused it.
  void SetUp() override {
    shell_.set_window("main", {});
    hooks_.publish_handle = [this](EventSink& sink) { published_.push_back(&sink); };
    hooks_.shutdown_flush = [this](Shell&) {
      ++flushes_;
      EXPECT_FALSE(shell_.terminated_with()) << "the flush runs before the exit";
    };
  }

  // ASSERT_TRUE inside a void helper returns only from the helper, so a test calling set_up goes
  // on after a failed setup and fails on its own later checks.
  void set_up() { ASSERT_TRUE(setup_tray_and_menu(shell_, hooks_)); }

  // The window calls and delivered events caused by `act`.
  std::pair<Calls, Events> effects(const std::function<void()>& act) {
    // Both log lengths are taken before act runs, so the pair holds only what act caused; with 3
    // calls logged before and 5 after, the result holds the calls at 3 and 4.
    const size_t calls_before = shell_.window_calls().size();
    const size_t events_before = shell_.events().size();
    act();
    // Drained before the logs are read, so anything the fake delivers on draining counts as an
    // effect of act.
    shell_.drain();
    const Calls& calls = shell_.window_calls();
    const Events events = shell_.events();
    return {Calls(calls.begin() + static_cast<std::ptrdiff_t>(calls_before), calls.end()),
            Events(events.begin() + static_cast<std::ptrdiff_t>(events_before), events.end())};
  }

  FakeShell shell_;
  TrayHooks hooks_;
  // Every sink passed to publish_handle, in order; the setup test expects exactly one, the fake
  // shell itself.
  std::vector<EventSink*> published_;
  // Counts shutdown_flush calls: the quit tests expect exactly one, the unknown-id test none.
  int flushes_ = 0;
};

TEST_F(TrayHandlersTest, SetupBuildsTheTrayAndPublishesTheHandle) {
  set_up();
  const auto& tray = shell_.tray();
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->tooltip, "Quorlane - Activity Monitor");
  // The menu does not open on left click, since that button toggles the window in the tests below.
  EXPECT_FALSE(tray->menu_on_left_click);
  ASSERT_EQ(tray->menu.size(), 2U);
  EXPECT_EQ(tray->menu[0].id, "toggle");
  EXPECT_EQ(tray->menu[0].text, "Open Dashboard");
  EXPECT_EQ(tray->menu[1].id, "quit");
  EXPECT_EQ(tray->menu[1].text, "Quit Quorlane");
  EXPECT_TRUE(tray->menu[0].enabled && tray->menu[1].enabled);
  ASSERT_TRUE(tray->icon);
  EXPECT_EQ(tray->icon->width, 1) << "the program's own PNG, as the fake decodes it";
  EXPECT_EQ(published_, std::vector<EventSink*>{&shell_});
}

TEST_F(TrayHandlersTest, IconFallsBackToTheWindowIconThenToNone) {
  shell_.fail_png_decoding(true);
  // The buffer has four bytes for each of the 48 by 48 pixels; with PNG decoding failing, this
  // default window icon becomes the tray icon.
  shell_.set_default_window_icon(
      Image{48, 48, std::vector<std::uint8_t>(std::size_t{48} * 48 * 4)});
  set_up();
  ASSERT_TRUE(shell_.tray()->icon);
  EXPECT_EQ(shell_.tray()->icon->width, 48);

  // A second fake with no default window icon shows the last fallback: the setup still succeeds,
  // with no icon.
  FakeShell bare;
  bare.fail_png_decoding(true);
  ASSERT_TRUE(setup_tray_and_menu(bare, hooks_));
  EXPECT_FALSE(bare.tray()->icon) << "no icon at all is not an error";
}

// The tray's failure message comes back unchanged as the setup's error.
TEST_F(TrayHandlersTest, TrayErrorEndsTheSetup) {
  shell_.fail_tray("no tray host");
  const auto result = setup_tray_and_menu(shell_, hooks_);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "no tray host");
}

TEST_F(TrayHandlersTest, ClosingMainHidesItAndKeepsRunning) {
  set_up();
  // The close request is expected to return false; its only effect is hiding main, with no event
  // and no termination.
  const auto [calls, events] = effects([&] { EXPECT_FALSE(shell_.request_close("main")); });
  EXPECT_EQ(calls, Calls{"hide main"});
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(shell_.window("main")->visible);
  EXPECT_FALSE(shell_.terminated_with());
}

TEST_F(TrayHandlersTest, WithoutMainWindowSetupSucceedsAndClicksDoNothing) {
  shell_.remove_window("main");
  set_up();
  // With no main window, neither the left release nor the toggle item makes a window call or an
  // event.
  const auto [calls, events] = effects([&] {
    shell_.tray_event({TrayEventKind::Click, MouseButton::Left, ButtonState::Up});
    shell_.choose_menu_item("toggle");
  });
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(events.empty());
}

TEST_F(TrayHandlersTest, OnlyLeftButtonReleaseActs) {
  set_up();
  const TrayEvent ignored[] = {
      {TrayEventKind::Click, MouseButton::Left, ButtonState::Down},
      {TrayEventKind::Click, MouseButton::Right, ButtonState::Up},
      {TrayEventKind::Click, MouseButton::Right, ButtonState::Down},
      {TrayEventKind::Click, MouseButton::Middle, ButtonState::Up},
      {TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Down},
      {TrayEventKind::DoubleClick, MouseButton::Left, ButtonState::Up},
      {TrayEventKind::Enter, MouseButton::Left, ButtonState::Up},
      {TrayEventKind::Move, MouseButton::Left, ButtonState::Up},
      {TrayEventKind::Leave, MouseButton::Left, ButtonState::Up},
  };
  // Each ignored event is checked in its own slice; the failure message prints kind and button as
  // integers to name the case.
  for (const auto& event : ignored) {
    const auto [calls, events] = effects([&] { shell_.tray_event(event); });
    EXPECT_TRUE(calls.empty()) << static_cast<int>(event.kind) << static_cast<int>(event.button);
    EXPECT_TRUE(events.empty());
  }
  const auto [calls, events] = effects([&] {
    shell_.tray_event({TrayEventKind::Click, MouseButton::Left, ButtonState::Up});
  });
  // After every ignored event, the one left-button release on main in its default state hides it.
  EXPECT_EQ(calls, Calls{"hide main"});
}

TEST_F(TrayHandlersTest, LeftClickTogglesByWindowState) {
  struct Case {
    const char* what;
    FakeShell::WindowState before;
    bool failing_queries;
    Calls calls;
    bool emits;
  };
  // Only a window that is shown, not minimised and in front is hidden; every other state gets the
  // show, unminimize and focus steps it needs, plus one activity-updated.
  const Case cases[] = {
      {"shown in front: hide", {true, false, true}, false, {"hide main"}, false},
      {"hidden: show and focus", {false, false, false}, false, {"show main", "focus main"}, true},
      {"shown but minimised: restore, not hide",
       {true, true, false},
       false,
       {"unminimize main", "focus main"},
       true},
      {"hidden and minimised",
       {false, true, false},
       false,
       {"show main", "unminimize main", "focus main"},
       true},
      {"queries fail: counts as hidden",
       {true, false, true},
       true,
       {"show main", "focus main"},
       true},
  };
  // Setup runs once; each case resets main's state and query failure before its click.
  set_up();
  for (const auto& c : cases) {
    shell_.set_window("main", c.before);
    shell_.fail_window_queries(c.failing_queries);
    const auto [calls, events] = effects([&] {
      shell_.tray_event({TrayEventKind::Click, MouseButton::Left, ButtonState::Up});
    });
    EXPECT_EQ(calls, c.calls) << c.what;
    // An activity-updated follows only when the click brings the window up, never when it hides
    // it.
    EXPECT_EQ(events, c.emits ? Events{"activity-updated"} : Events{}) << c.what;
  }
}

TEST_F(TrayHandlersTest, HideThenClickAgainBringsTheWindowBackWithAnUpdate) {
  set_up();
  const TrayEvent click{TrayEventKind::Click, MouseButton::Left, ButtonState::Up};
  // The first click hides main; the second shows and focuses it and sends exactly one update.
  effects([&] { shell_.tray_event(click); });
  EXPECT_FALSE(shell_.window("main")->visible);
  const auto [calls, events] = effects([&] { shell_.tray_event(click); });
  EXPECT_TRUE(shell_.window("main")->visible);
  EXPECT_TRUE(shell_.window("main")->focused);
  EXPECT_EQ(events, Events{"activity-updated"});
}

// A window closed to the tray used to receive every "activity-updated" of the tracker, each one
// waking its page for nothing; now the hidden page receives none, and showing it sends one.
TEST_F(TrayHandlersTest, HiddenWindowReceivesNoEventsAndShowingCatchesUp) {
  set_up();
  struct Case {
    const char* what;
    FakeShell::WindowState window;
    bool fail_queries;
    Events expected;
  };
  const Case cases[] = {
      {"shown", {true, false, true}, false, {"activity-updated"}},
      {"minimised", {true, true, false}, false, {"activity-updated"}},
      {"hidden", {false, false, false}, false, {}},
      {"state unknown", {false, false, false}, true, {"activity-updated"}},
  };
  // Failing queries count as not hidden, so an unknown state still receives every update rather
  // than losing one.
  for (const auto& c : cases) {
    shell_.set_window("main", c.window);
    shell_.fail_window_queries(c.fail_queries);
    const auto [calls, events] = effects([&] {
      shell_.emit("activity-updated");
      shell_.emit("activity-updated");
    });
    // act emits twice, so the expected list is doubled: one activity-updated becomes two, and the
    // hidden case stays empty.
    Events twice = c.expected;
    twice.insert(twice.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(events, twice) << c.what;
  }
  // Queries work again, so the last part reads main's real state.
  shell_.fail_window_queries(false);

  const TrayEvent click{TrayEventKind::Click, MouseButton::Left, ButtonState::Up};
  shell_.set_window("main", {false, false, false});
  // The hidden window receives nothing for this emit; the click that shows it then delivers
  // exactly one update.
  EXPECT_TRUE(effects([&] { shell_.emit("activity-updated"); }).second.empty());
  const auto [calls, events] = effects([&] { shell_.tray_event(click); });
  EXPECT_TRUE(shell_.window("main")->visible);
  EXPECT_EQ(events, Events{"activity-updated"});
}

TEST_F(TrayHandlersTest, OpenDashboardShowsAndNeverHides) {
  set_up();
  // On a window shown in front, the toggle item only focuses it, where a left click would hide it.
  shell_.set_window("main", {true, false, true});
  auto [calls, events] = effects([&] { shell_.choose_menu_item("toggle"); });
  EXPECT_EQ(calls, Calls{"focus main"});
  EXPECT_EQ(events, Events{"activity-updated"});

  shell_.set_window("main", {false, true, false});
  // With every window operation failing, the item still tries all three steps in order and still
  // sends the update.
  shell_.fail_window_operations(true);
  std::tie(calls, events) = effects([&] { shell_.choose_menu_item("toggle"); });
  EXPECT_EQ(calls, (Calls{"show main", "unminimize main", "focus main"}))
      << "each step runs although the one before failed";
  EXPECT_EQ(events, Events{"activity-updated"});
}

TEST_F(TrayHandlersTest, UnknownMenuIdDoesNothing) {
  set_up();
  // Item ids are matched exactly: "Quit" differs from "quit" in case, so nothing runs and nothing
  // is flushed.
  const auto [calls, events] = effects([&] { shell_.choose_menu_item("Quit"); });
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(flushes_, 0);
}

TEST_F(TrayHandlersTest, QuitFlushesOnceThenEndsTheLoopWithZero) {
  AppContext context;
  context.window.label = "main";
  std::vector<RunEvent> run_events;
  // The setup callback builds the tray through the real run loop and posts the quit choice, so the
  // choice runs on the loop after setup has returned its result.
  shell_.set_setup([this](Shell& app) -> Result<void> {
    auto set_up = setup_tray_and_menu(app, hooks_);
    app.post([this] { shell_.choose_menu_item("quit"); });
    return set_up;
  });
  const int code = shell_.run(context, [&](Shell&, RunEvent e) { run_events.push_back(e); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(flushes_, 1);
  // The loop returns 0 after exactly one flush, reporting ExitRequested and then Exit.
  EXPECT_EQ(run_events, (std::vector<RunEvent>{RunEvent::ExitRequested, RunEvent::Exit}));
}

// The two ways the program is told to quit: the tray's menu item and a termination signal.
enum class QuitWay { kMenu, kSignal };

// quit() sends the parameter's way of quitting, so each test here runs once for the menu item and
// once for the signal.
class QuitWayTest : public TrayHandlersTest, public ::testing::WithParamInterface<QuitWay> {
 protected:
  void quit() {
    if (GetParam() == QuitWay::kMenu) {
      shell_.choose_menu_item("quit");
    } else {
      shell_.signal_termination();
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Ways, QuitWayTest, ::testing::Values(QuitWay::kMenu, QuitWay::kSignal));

// Quitting never freezes the window: it is hidden at once, and the flush (which may wait on
// servers) runs on a thread of its own while the loop goes on serving; the loop ends after it.
TEST_P(QuitWayTest, HidesTheWindowAtOnceAndFlushesOffTheLoopThread) {
  AppContext context;
  context.window.label = "main";
  context.window.visible = true;
  std::thread::id loop_thread;
  std::thread::id flush_thread;
  bool hidden_when_flushing = false;
  bool loop_served_during_flush = false;
  // The flush records its thread and whether main is hidden, then posts a task to the loop and
  // waits up to 20 seconds for it; the task runs only if the loop keeps serving while the flush
  // blocks.
  hooks_.shutdown_flush = [&](Shell& app) {
    flush_thread = std::this_thread::get_id();
    // A failing visibility query counts as visible, so this is true only when the query succeeds
    // and reports main hidden.
    hidden_when_flushing = !shell_.is_visible("main").value_or(true);
    std::promise<void> served;
    app.post([&served] { served.set_value(); });
    loop_served_during_flush =
        served.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  };
  shell_.set_setup([&](Shell& app) -> Result<void> {
    // The setup callback's thread is taken as the loop's thread, to compare with the flush's.
    loop_thread = std::this_thread::get_id();
    auto set_up = setup_tray_and_menu(app, hooks_);
    app.post([this] { quit(); });
    return set_up;
  });
  EXPECT_EQ(shell_.run(context, [](Shell&, RunEvent) {}), 0);
  // The flush must have run at all, and not on the loop's thread.
  EXPECT_NE(flush_thread, std::thread::id());
  EXPECT_NE(flush_thread, loop_thread);
  EXPECT_TRUE(hidden_when_flushing);
  EXPECT_TRUE(loop_served_during_flush);
}

TEST_F(TrayHandlersTest, QuitWithoutLoopEndsTheProcessDirectly) {
  set_up();
  // With no run loop, choosing quit flushes once and then ends the process directly with code 0.
  shell_.choose_menu_item("quit");
  EXPECT_EQ(flushes_, 1);
  EXPECT_EQ(shell_.terminated_with(), 0);
}

}  // namespace
}  // namespace quorlane::shell
