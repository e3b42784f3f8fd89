#include "tracker/tracker_state.hpp"

#include <utility>

namespace quorlane::tracker {
namespace {

// Process-wide cells are built on first use and never destroyed, so a detached thread can still
// reach them while the process exits.
Guarded<std::shared_ptr<TrackerChannel>>& sender_slot() {
  static auto* slot = new Guarded<std::shared_ptr<TrackerChannel>>();
  return *slot;
}

}  // namespace

void install_tracker_sender(std::shared_ptr<TrackerChannel> channel) {
  *sender_slot().lock() = std::move(channel);
}

void send_tracker_event(TrackerEvent event) {
  auto slot = sender_slot().lock();
  if (*slot) (*slot)->send(std::move(event));
}

Guarded<LastSample>& last_sample() {
  static auto* cell = new Guarded<LastSample>();
  return *cell;
}

void clear_last_sample() { *last_sample().lock() = LastSample{}; }

Guarded<std::uint64_t>& idle_threshold() {
  static auto* cell = new Guarded<std::uint64_t>(kDefaultIdleThresholdSeconds);
  return *cell;
}

void store_idle_threshold(TrackerControl& control, std::uint64_t seconds) {
  *idle_threshold().lock() = seconds;
  *control.idle_threshold_seconds->lock() = seconds;
}

std::atomic<bool>& screen_locked() {
  static std::atomic<bool> flag{false};
  return flag;
}

std::atomic<bool>& system_sleeping() {
  static std::atomic<bool> flag{false};
  return flag;
}

std::atomic<bool>& sampling_interrupted() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace quorlane::tracker
