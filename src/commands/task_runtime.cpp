#include "commands/task_runtime.hpp"

#include <exception>
#include <thread>

namespace quorlane::commands {

void TaskRuntime::spawn(Task task) {
  bool start_thread = false;
  {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(next_id_++, std::move(task));
    // Every queued task needs a thread of its own: start one unless enough are idle.
    if (idle_ >= queue_.size()) {
      ready_.notify_one();
    } else {
      start_thread = true;
    }
  }
  if (start_thread) std::thread([this] { worker_loop(); }).detach();
}

void TaskRuntime::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (idle_ >= max_idle_) return;
      ++idle_;
      ready_.wait(lock, [this] { return !queue_.empty(); });
      --idle_;
    }
    auto [id, task] = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // A task answers its own failures; anything escaping it is dropped, not fatal.
    (void)run_guarded(id, [&task, id] { task(id); });
    lock.lock();
  }
}

std::string TaskRuntime::run_guarded(std::uint64_t task_id, const std::function<void()>& body) {
  try {
    body();
    return {};
  } catch (const std::exception& e) {
    return "task " + std::to_string(task_id) + " failed: " + e.what();
  } catch (...) {
    return "task " + std::to_string(task_id) + " failed";
  }
}

}  // namespace quorlane::commands
