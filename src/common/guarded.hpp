#pragma once
// A value behind its own mutex, shared by reference count: copies of a handle built from these
// cells share each cell. Access goes through `lock()`, which hands out a guard and the value.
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
    Access(std::mutex& m, T& v) : lock_(m), value_(v) {}
    T& operator*() { return value_; }
    T* operator->() { return &value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T& value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  [[nodiscard]] Access lock() { return Access(mutex_, value_); }

 private:
  std::mutex mutex_;
  T value_{};
};

template <typename T>
using Shared = std::shared_ptr<Guarded<T>>;

template <typename T, typename... Args>
Shared<T> make_shared_cell(Args&&... args) {
  return std::make_shared<Guarded<T>>(T(std::forward<Args>(args)...));
}

}  // namespace quorlane
