#include "tracker/sample_handler.hpp"

#include <cstdint>
#include <utility>

#include "tracker/parser/process_names.hpp"
#include "tracker/passive_activity.hpp"
#include "tracker/tracker_state.hpp"
#include "tracker/window_probe.hpp"

namespace quorlane::tracker {
namespace {

using platform::Desktop;
using platform::WindowId;

// The sample handler's threshold in milliseconds (wrapping, as the stored value may be huge).
std::uint64_t threshold_ms() { return *idle_threshold().lock() * 1000U; }

const char* window_state(Desktop& desktop, WindowId front) {
  if (is_fullscreen_window(desktop, front)) return "fullscreen";
  return desktop.is_maximized(front) ? "maximized" : "normal";
}

std::uint32_t monitor_count(Desktop& desktop) {
  const std::uint32_t count = desktop.monitor_count();
  return count < 2 ? 1 : count;
}

}  // namespace

void handle_window_sample(const TrackerContext& context, std::string process_name,
                          std::string window_title) {
  if (screen_locked().load() || system_sleeping().load()) return;
  Desktop& desktop = *context.desktop;
  const std::uint64_t threshold = threshold_ms();
  const std::uint64_t idle = desktop.input_idle_ms().value_or(0);
  const bool fullscreen = is_fullscreen_window(desktop, desktop.foreground());
  const bool passive = is_passive_activity(process_name, window_title, fullscreen);
  if (idle >= threshold && !passive) return;

  auto last = last_sample().lock();
  if (last->process_name == process_name &&
      (last->window_title == window_title || !parser::is_browser_process(process_name))) {
    return;
  }
  last->process_name = process_name;
  last->window_title = window_title;
  const WindowId front = desktop.foreground();
  Sample sample{.process_name = std::move(process_name),
                .window_title = std::move(window_title),
                .window_state = window_state(desktop, front),
                .timestamp_ms = 0,
                .monitor_count = monitor_count(desktop)};
  const ClockReadings now = context.clock->read();
  sample.timestamp_ms = now.wall_ms;
  sample.wall_minus_monotonic_ms = wall_clock_of(now);
  send_tracker_event(std::move(sample));
}

void sample_window(const TrackerContext& context, WindowId window) {
  if (auto probed = probe_foreground_window(*context.desktop, window)) {
    handle_window_sample(context, std::move(probed->process_name), std::move(probed->window_title));
  }
}

}  // namespace quorlane::tracker
