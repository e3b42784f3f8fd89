#pragma once
// The task runtime of the long-running commands: each task runs on a thread of its own, so that
// no task waits for another (a sign-in may wait minutes for the browser). Finished threads stay
// for the next task, up to a few idle ones; the others end. Threads are detached and never
// joined: the runtime is a process-wide object that is never destroyed.
// Thread: spawn() and abandon_waits() from any thread. Locks: one mutex around the queue, never
// held while a task runs.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace quorlane::commands {

class TaskRuntime {
 public:
  // One task: receives its number, by which failures name it.
  using Task = std::function<void(std::uint64_t task_id)>;

  // Keeps at most `idle_threads` threads waiting for work.
  explicit TaskRuntime(std::size_t idle_threads = 2) : max_idle_(idle_threads) {}
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  // REQUIRES: never called while tasks run; the program never destroys its runtime.
  ~TaskRuntime() = default;

  // Starts `task` at once on an idle thread or a new one; never waits for other tasks.
  void spawn(Task task);

  // The process is about to end: tasks that wait for someone outside the program (a sign-in
  // waiting for the browser's answer) give up their wait and end without storing anything; the
  // others go on to their end. There is no way back.
  void abandon_waits() { waits_abandoned_.store(true); }
  [[nodiscard]] bool waits_abandoned() const { return waits_abandoned_.load(); }

  // Runs `body` and turns an exception escaping it into the runtime's description of the
  // failure: "task <id> failed: <what>" (empty text when nothing escaped).
  [[nodiscard]] static std::string run_guarded(std::uint64_t task_id,
                                               const std::function<void()>& body);

 private:
  void worker_loop();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::pair<std::uint64_t, Task>> queue_;  // guarded by mutex_
  std::size_t idle_ = 0;                              // guarded by mutex_
  std::uint64_t next_id_ = 1;                         // guarded by mutex_
  const std::size_t max_idle_;
  std::atomic<bool> waits_abandoned_{false};
};

}  // namespace quorlane::commands
