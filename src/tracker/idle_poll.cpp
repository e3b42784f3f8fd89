#include "tracker/idle_poll.hpp"

#include <string>
#include <thread>
#include <utility>

#include "common/saturating.hpp"
#include "tracker/passive_activity.hpp"
#include "tracker/sample_handler.hpp"
#include "tracker/tracker_state.hpp"
#include "tracker/window_probe.hpp"

namespace quorlane::tracker {
namespace {

constexpr std::chrono::milliseconds kPassInterval{1000};

// Whether the window in front shows passive activity; no window counts as none.
bool front_is_passive(platform::Desktop& desktop) {
  const platform::WindowId front = desktop.foreground();
  const auto probed = probe_foreground_window(desktop, front);
  if (!probed) return is_passive_activity("", "", false);
  return is_passive_activity(probed->process_name, probed->window_title,
                             is_fullscreen_window(desktop, front));
}

}  // namespace

void IdlePoll::pass() {
  const bool interrupted = sampling_interrupted().exchange(false);
  const bool continuing = was_idle_ && !interrupted;
  if (screen_locked().load() || system_sleeping().load()) {
    was_idle_ = continuing;
    return;
  }
  platform::Desktop& desktop = *context_.desktop;
  const std::uint64_t seconds = *threshold_seconds_->lock();
  const std::uint32_t idle = desktop.input_idle_ms().value_or(0);
  const std::uint64_t threshold = seconds * 1000U;  // wraps, as the stored value may be huge

  if (continuing) {
    if (idle >= threshold) return;  // still idle; passive activity does not end it
    {
      auto last = last_sample().lock();
      const ClockReadings now = context_.clock->read();
      send_tracker_event(
          IdleEnded{.timestamp_ms = now.wall_ms, .wall_minus_monotonic_ms = wall_clock_of(now)});
      *last = LastSample{};
    }
    sample_window(context_, desktop.foreground());
    was_idle_ = false;
    return;
  }
  // The window in front is probed only when its answer counts: the probe has no effect of its
  // own, and skipping it keeps an active user's passes down to one question to the desktop.
  if (idle < threshold || front_is_passive(desktop)) {
    was_idle_ = false;
    return;
  }
  auto last = last_sample().lock();
  *last = LastSample{};
  // Back-dated on the wall clock just read, which the event names: a step of that clock since the
  // last input, or before the store handles the event, is then placed by what is known.
  const ClockReadings now = context_.clock->read();
  send_tracker_event(IdleStarted{.timestamp_ms = saturating_sub(now.wall_ms, idle),
                                 .wall_minus_monotonic_ms = wall_clock_of(now)});
  was_idle_ = true;
}

void idle_poll_loop(TrackerContext context, const std::shared_ptr<std::atomic<bool>>& running,
                    Shared<std::uint64_t> threshold_seconds, const SleepFunction& sleep) {
  IdlePoll poll(context, std::move(threshold_seconds));
  while (running->load()) {
    sleep(kPassInterval);
    poll.pass();
  }
}

SleepFunction thread_sleep() {
  return [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
}

}  // namespace quorlane::tracker
