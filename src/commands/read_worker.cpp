/*
 * Runs posted jobs one at a time on a single detached thread, and keeps that thread's read-only
 * connection to the store.
 */
#include "commands/read_worker.hpp"

#include <thread>
#include <utility>

namespace quorlane::commands {

void ReadWorker::post(std::function<void()> job) {
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    // Only the first post sees started_ as false and starts the thread; later posts only wake it.
    start = !std::exchange(started_, true);
  }
  if (start) {
    std::thread([this] { loop(); }).detach();
  } else {
    ready_.notify_one();
  }
}

db::StoreReader* ReadWorker::reader_for(const db::Database& writer) {
  if (reader_ && reader_->reads(writer)) return &*reader_;
  // A reader of another store is dropped before a new one is opened, so a failed open leaves no
  // reader.
  reader_.reset();
  auto opened = db::StoreReader::open(writer);
  if (!opened) return nullptr;
  reader_.emplace(std::move(*opened));
  return &*reader_;
}

void ReadWorker::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return !queue_.empty(); });
    auto job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace quorlane::commands
