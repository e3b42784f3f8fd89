/*
 * Takes the system's clock readings and drives the fake clock. All of FixedClock's setters hold
 * its mutex, so read() never sees half of an update.
 */
#include "common/clock.hpp"

#include <ctime>

#include <chrono>

#include "common/saturating.hpp"

namespace quorlane {

std::int64_t SystemClock::now_ms() const {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  return duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ClockReadings SystemClock::read() const {
  timespec boot{};
  ::clock_gettime(CLOCK_BOOTTIME, &boot);
  // For example, tv_sec 5 and tv_nsec 1,999,999 give 5001 ms, because the sub-millisecond part is
  // dropped.
  const std::int64_t monotonic = std::int64_t{boot.tv_sec} * 1000 + boot.tv_nsec / 1'000'000;
  return ClockReadings{now_ms(), monotonic};
}

SystemClock& SystemClock::instance() {
  static auto* clock = new SystemClock();
  return *clock;
}

void FixedClock::set_locked(std::int64_t now_ms) {
  // For example, with wall 1000 and monotonic 50, set(1500) gives monotonic 550 and wall 1500. A
  // later set(800) leaves monotonic at 550.
  if (now_ms > now_.wall_ms) {
    now_.monotonic_ms = saturating_add(now_.monotonic_ms, saturating_sub(now_ms, now_.wall_ms));
  }
  now_.wall_ms = now_ms;
}

ClockReadings FixedClock::read() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void FixedClock::set(std::int64_t now_ms) {
  std::lock_guard lock(mutex_);
  set_locked(now_ms);
}

void FixedClock::advance(std::int64_t delta_ms) {
  std::lock_guard lock(mutex_);
  set_locked(saturating_add(now_.wall_ms, delta_ms));
}

void FixedClock::step_wall(std::int64_t delta_ms) {
  std::lock_guard lock(mutex_);
  // This skips set_locked, so even a forward step leaves the monotonic reading where it was.
  now_.wall_ms = saturating_add(now_.wall_ms, delta_ms);
}

}  // namespace quorlane
