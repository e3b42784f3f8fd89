#pragma once
// What the tracker's producers need from outside: the desktop they look at and the clock that
// stamps their events. Start-up fills it with the X11 desktop and the system clock; unit tests
// and the harness with the fake desktop and a fixed clock. Both are process-wide objects that
// outlive every tracker thread. Thread: any; the context is a pair of pointers.
#include "common/clock.hpp"
#include "platform/desktop.hpp"

namespace quorlane::tracker {

struct TrackerContext {
  platform::Desktop* desktop = nullptr;
  const Clock* clock = &SystemClock::instance();
};

}  // namespace quorlane::tracker
