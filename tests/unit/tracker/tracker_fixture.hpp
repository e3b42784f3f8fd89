#pragma once
// A fake desktop with an editor window in front, a fixed clock and a fresh tracker channel, with
// the process-wide tracker state put back to its start values, for the tests of the probe, the
// sample handler, the listener, the idle poll and the reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "platform/fakes/fake_desktop.hpp"
#include "tracker/tracker_channel.hpp"
#include "tracker/tracker_context.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::tracker {

class TrackerTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kNow = 1'700'000'000'000;
  // The wall clock of `clock_`, as the events stamped on it name it: its monotonic clock starts
  // at 0 and is never stepped here.
  static constexpr std::int64_t kWallClock = kNow;
  static constexpr platform::WindowId kEditor = 1;
  static constexpr platform::WindowId kBrowser = 2;

  TrackerTest() {
    clear_last_sample();
    screen_locked().store(false);
    system_sleeping().store(false);
    sampling_interrupted().store(false);
    *idle_threshold().lock() = kDefaultIdleThresholdSeconds;
    install_tracker_sender(channel_);
    add_window(kEditor, "/usr/bin/code", "main.cpp - Code", 100);
    add_window(kBrowser, "/opt/google/chrome/chrome", "Inbox - Gmail - Google Chrome", 200);
    desktop_.set_foreground(kEditor);
  }

  // Adds a plain 800 x 600 window of the process `pid`, whose executable is `path`.
  void add_window(platform::WindowId id, const std::string& path, const std::string& title,
                  std::uint32_t pid) {
    desktop_.put_window(id, {.title = title, .class_name = "Plain", .pid = pid});
    desktop_.set_process_image(pid, path);
  }

  // Everything sent on the channel so far, in order.
  std::vector<TrackerEvent> take_events() {
    std::vector<TrackerEvent> events;
    while (auto event = channel_->try_receive()) events.push_back(std::move(*event));
    return events;
  }

  static TrackerEvent sample(std::string process, std::string title, std::string state = "normal",
                             std::int64_t at = kNow, std::uint32_t monitors = 1) {
    return Sample{.process_name = std::move(process),
                  .window_title = std::move(title),
                  .window_state = std::move(state),
                  .timestamp_ms = at,
                  .monitor_count = monitors,
                  .wall_minus_monotonic_ms = kWallClock};
  }

  static TrackerEvent idle_started(std::int64_t at) {
    return IdleStarted{.timestamp_ms = at, .wall_minus_monotonic_ms = kWallClock};
  }
  static TrackerEvent idle_ended(std::int64_t at) {
    return IdleEnded{.timestamp_ms = at, .wall_minus_monotonic_ms = kWallClock};
  }
  static TrackerEvent away(const char* reason, std::int64_t at) {
    return Away{.reason = reason, .timestamp_ms = at, .wall_minus_monotonic_ms = kWallClock};
  }

  platform::FakeDesktop desktop_;
  FixedClock clock_{kNow};
  TrackerContext context_{.desktop = &desktop_, .clock = &clock_};
  std::shared_ptr<TrackerChannel> channel_ = std::make_shared<TrackerChannel>();
};

}  // namespace quorlane::tracker
