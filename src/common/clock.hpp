#pragma once
// The clock every part of the program reads time from, so that tests can fix it.
// Thread: any; implementations are thread-safe.
#include <atomic>
#include <cstdint>

namespace quorlane {

class Clock {
 public:
  virtual ~Clock() = default;
  // UTC epoch milliseconds, the sub-millisecond part dropped.
  [[nodiscard]] virtual std::int64_t now_ms() const = 0;
};

// The system's wall clock.
class SystemClock final : public Clock {
 public:
  [[nodiscard]] std::int64_t now_ms() const override;
  // The process-wide instance; never destroyed.
  static SystemClock& instance();
};

// A clock that says what it is told; used by tests and the harness.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t now_ms = 0) : now_(now_ms) {}
  [[nodiscard]] std::int64_t now_ms() const override { return now_.load(); }
  void set(std::int64_t now_ms) { now_.store(now_ms); }
  void advance(std::int64_t delta_ms) { now_.fetch_add(delta_ms); }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace quorlane
