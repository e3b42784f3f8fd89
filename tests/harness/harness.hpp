#pragma once
// The core of the test harness, independent of its transports: answers one request (a command of
// the program, through the fake shell, or one of the harness's own `harness_*` requests) with the
// answer frame {"ok":<json>} or {"err":"<text>"}, and fans the program's events out to listeners.
// Thread: request() from any transport thread (it blocks until the answer exists); the event
// hook runs on the shell's loop thread. Locks: one mutex for the event count and listeners.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.hpp"
#include "common/json_reader.hpp"
#include "google_drive/cloud_config.hpp"
#include "platform/fakes/fake_desktop.hpp"
#include "platform/fakes/fake_url_opener.hpp"
#include "platform/platform.hpp"
#include "shell/fakes/fake_shell.hpp"

namespace quorlane::harness {

// A clock that follows the system until a request fixes it; from then on it stands still
// between requests. Both readings follow the rules of `FixedClock`.
class HarnessClock final : public Clock {
 public:
  [[nodiscard]] std::int64_t now_ms() const override { return read().wall_ms; }
  [[nodiscard]] ClockReadings read() const override;
  // `FixedClock::set`: forward both clocks advance, back the wall clock alone moves.
  void fix(std::int64_t now_ms);
  // `FixedClock::step_wall`: the wall clock alone moves by `delta_ms`.
  void step_wall(std::int64_t delta_ms);

 private:
  // The fixed clock, starting from the system's readings at the first request.
  FixedClock& fixed();

  mutable std::mutex mutex_;
  std::optional<FixedClock> fixed_;  // guarded by mutex_; none while following the system
};

class Harness {
 public:
  Harness(shell::FakeShell& shell, HarnessClock& clock, const platform::Platform& platform,
          const platform::FakeUrlOpener& opener, const google_drive::CloudConfig& cloud);

  // The fake desktop that harness_set_idle drives; set before serving.
  void set_desktop(platform::FakeDesktop& desktop) { desktop_ = &desktop; }

  // Blocks until the program's loop is serving requests.
  void wait_until_serving();

  // Answers one request; `args` is what the caller sent (normally an object). Once the loop has
  // ended, a request it did not answer gets an error frame instead of blocking.
  [[nodiscard]] std::string request(std::string_view command, json::Value args);

  // `request` in two steps: starts it (a harness request runs to its end here, a command of the
  // program is queued for the loop behind the ones started before it) and returns what blocks
  // until its answer frame exists.
  [[nodiscard]] std::function<std::string()> start_request(std::string_view command,
                                                           json::Value args);

  // Held by a transport from taking a request for `command` until its answer is written out; the
  // process waits for every one before it ends, so that the answer to exit_app reaches its
  // caller, and finish_tasks() waits for those of task commands.
  class Answering {
   public:
    Answering(Harness& harness, std::string_view command);
    ~Answering();
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;

   private:
    Harness& harness_;
    bool task_;
  };
  // Blocks until no answer is on its way out.
  void wait_for_answers();

  // Whether the program runs `command` as a task, answered when it finishes.
  [[nodiscard]] static bool is_task(std::string_view command);
  // Blocks until every task command taken so far has finished and its answer is written out; a
  // sign-in still waiting for the browser gives up at once, storing nothing. Tasks still running
  // when the program has exited are answered "the program has exited" as its loop ends.
  void finish_tasks();

  // Calls `listener` (on the loop thread) with the name of every later event.
  void add_event_listener(std::function<void(std::string_view)> listener);

  // True once harness_exit has been answered (after finish_tasks()); the transports stop taking
  // requests and call begin_exit() once its answer has gone out.
  [[nodiscard]] bool exiting() const { return exiting_.load(); }
  // Runs the shutdown flush on the loop, then ends the loop with `code`; nothing once exit_app
  // has ended the program, which runs its own flush.
  void begin_exit(int code = 0);

 private:
  void on_event(std::string_view name);
  [[nodiscard]] Result<std::string> harness_request(std::string_view command,
                                                    const json::Value& args);
  [[nodiscard]] Result<std::string> push_event(const json::Value& args);
  [[nodiscard]] Result<std::string> emitted() const;
  [[nodiscard]] Result<std::string> opened() const;

  shell::FakeShell& shell_;
  const platform::Platform& platform_;
  HarnessClock& clock_;
  const platform::FakeUrlOpener& opener_;
  const google_drive::CloudConfig& cloud_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t events_seen_ = 0;                                 // guarded by mutex_
  std::vector<std::string> event_names_;                          // guarded by mutex_
  std::vector<std::function<void(std::string_view)>> listeners_;  // guarded by mutex_
  int answers_in_flight_ = 0;                                     // guarded by mutex_
  int task_answers_in_flight_ = 0;                                // guarded by mutex_
  platform::FakeDesktop* desktop_ = nullptr;
  std::atomic<bool> exiting_{false};
  // Set once exit_app has been answered: every later request is answered at once.
  std::atomic<bool> program_exited_{false};
};

}  // namespace quorlane::harness
