#pragma once
// A value behind its own mutex, shared by reference count: copies of a handle built from these
// cells share each cell. Access goes through `lock()`, which hands out a guard and the value.
// A thread that takes the lock over and over in steps (an import) hands it on between two of
// them with `let_waiters_in`: the mutex alone may give it back to that thread at once.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace quorlane {

template <typename T>
class Guarded {
 public:
  // Holds the cell's mutex for its lifetime and gives access to the value.
  class Access {
   public:
    explicit Access(Guarded& cell) : cell_(cell), lock_(cell.mutex_, std::try_to_lock) {
      if (lock_.owns_lock()) return;
      cell_.arrive();
      lock_.lock();
      cell_.take();
      waited_ = true;
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    ~Access() {
      if (!waited_) return;
      lock_.unlock();
      cell_.depart();
    }
    T& operator*() { return cell_.value_; }
    T* operator->() { return &cell_.value_; }

   private:
    Guarded& cell_;
    std::unique_lock<std::mutex> lock_;
    bool waited_ = false;  // the lock was taken after waiting for it
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  [[nodiscard]] Access lock() { return Access(*this); }

  // Threads waiting for the lock now.
  [[nodiscard]] std::uint64_t waiting() {
    const std::lock_guard<std::mutex> turns(turns_mutex_);
    return arrived_ - taken_;
  }

  // Returns once every thread that was waiting for the lock when called has taken it and let it
  // go again (or as many others as came later and were quicker).
  // REQUIRES: the caller does not hold the lock.
  void let_waiters_in() {
    std::unique_lock<std::mutex> turns(turns_mutex_);
    const std::uint64_t due = arrived_;
    turn_taken_.wait(turns, [&] { return departed_ >= due; });
  }

 private:
  void arrive() {
    const std::lock_guard<std::mutex> turns(turns_mutex_);
    ++arrived_;
  }
  void take() {
    const std::lock_guard<std::mutex> turns(turns_mutex_);
    ++taken_;
  }
  void depart() {
    {
      const std::lock_guard<std::mutex> turns(turns_mutex_);
      ++departed_;
    }
    turn_taken_.notify_all();
  }

  std::mutex mutex_;
  T value_{};
  // Holds of the lock that had to wait for it: begun waiting, begun, and ended.
  std::mutex turns_mutex_;
  std::condition_variable turn_taken_;
  std::uint64_t arrived_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t departed_ = 0;
};

template <typename T>
using Shared = std::shared_ptr<Guarded<T>>;

template <typename T, typename... Args>
Shared<T> make_shared_cell(Args&&... args) {
  return std::make_shared<Guarded<T>>(T(std::forward<Args>(args)...));
}

}  // namespace quorlane
