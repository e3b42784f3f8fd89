#pragma once
// The clock every part of the program reads time from, so that tests can fix it. It gives two
// readings: the wall clock, which the user or time sync may set (step) at any moment, and a
// monotonic clock that only moves forward and keeps counting while the machine is suspended.
// The store compares the two to notice a step of the wall clock.
// Thread: any; implementations are thread-safe.
#include <cstdint>
#include <mutex>

namespace quorlane {

// Both readings of one moment.
struct ClockReadings {
  std::int64_t wall_ms = 0;       // UTC epoch milliseconds
  std::int64_t monotonic_ms = 0;  // milliseconds since an unspecified start; only differences count
};

class Clock {
 public:
  virtual ~Clock() = default;
  // UTC epoch milliseconds, the sub-millisecond part dropped.
  [[nodiscard]] virtual std::int64_t now_ms() const = 0;
  // Both readings, taken together: no change of a fake clock falls between them.
  [[nodiscard]] virtual ClockReadings read() const = 0;
};

// The system's wall clock, with CLOCK_BOOTTIME as the monotonic clock (suspend counts as elapsed).
class SystemClock final : public Clock {
 public:
  [[nodiscard]] std::int64_t now_ms() const override;
  [[nodiscard]] ClockReadings read() const override;
  // The process-wide instance; never destroyed.
  static SystemClock& instance();
};

// A clock that says what it is told; used by tests and the harness.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t now_ms = 0, std::int64_t monotonic_ms = 0)
      : now_{now_ms, monotonic_ms} {}
  [[nodiscard]] std::int64_t now_ms() const override { return read().wall_ms; }
  [[nodiscard]] ClockReadings read() const override;
  // Moves the wall clock to `now_ms`. Forward, both clocks advance together (time passes); back,
  // the wall clock alone moves, as when it is set back.
  void set(std::int64_t now_ms);
  // `set` to the present wall time plus `delta_ms`.
  void advance(std::int64_t delta_ms);
  // Moves the wall clock alone by `delta_ms`, either way: the wall clock is set (a step).
  void step_wall(std::int64_t delta_ms);

 private:
  void set_locked(std::int64_t now_ms);

  mutable std::mutex mutex_;
  ClockReadings now_;  // guarded by mutex_
};

}  // namespace quorlane
