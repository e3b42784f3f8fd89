#pragma once
// The idle poll: once a second it compares the time since the last input with the idle threshold
// (read afresh each pass) and sends IdleStarted, back-dated to the last input, when the user has
// gone idle while the window in front shows no video or call, and IdleEnded when input resumes.
// A lock, unlock, suspend or resume in between makes it forget that the user was idle. Each event
// names the wall clock it was stamped on (see tracker_event.hpp), so that a step of that clock
// does not move the back-dated idle start a second time.
// Thread: `idle_poll_loop` is a thread body; an IdlePoll belongs to the thread that runs it.
// Locks: the threshold cell to read it; `last_sample()` with the sender slot inside it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/guarded.hpp"
#include "tracker/tracker_context.hpp"

namespace quorlane::tracker {

// Waits for the given time; the real one sleeps the thread, tests advance a clock.
using SleepFunction = std::function<void(std::chrono::milliseconds)>;

// The poll's state between passes.
class IdlePoll {
 public:
  IdlePoll(TrackerContext context, Shared<std::uint64_t> threshold_seconds)
      : context_(context), threshold_seconds_(std::move(threshold_seconds)) {}

  // One pass: sends IdleStarted {now - idle} when the user went idle with no passive activity in
  // front, IdleEnded {now} followed by a fresh sample when input came back, or nothing.
  // REQUIRES: `last_sample()` not held by the caller.
  void pass();

  // True from the pass that sent IdleStarted until the pass that ends the idle period.
  [[nodiscard]] bool was_idle() const { return was_idle_; }

 private:
  TrackerContext context_;
  Shared<std::uint64_t> threshold_seconds_;
  bool was_idle_ = false;
};

// Thread body: while `running` is set, sleeps one second through `sleep` and makes one pass.
void idle_poll_loop(TrackerContext context, const std::shared_ptr<std::atomic<bool>>& running,
                    Shared<std::uint64_t> threshold_seconds, const SleepFunction& sleep);

// The real sleep.
[[nodiscard]] SleepFunction thread_sleep();

}  // namespace quorlane::tracker
