#pragma once
// A point on the steady clock by which a piece of work must end, and the time limits it leaves
// to the requests made on the way. None stands for no deadline.
// Thread: any; pure apart from reading the steady clock.
#include <algorithm>
#include <chrono>

namespace quorlane {

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

// Time left until `deadline`, none (zero) once it has passed.
[[nodiscard]] inline std::chrono::milliseconds time_left(Deadline deadline) {
  if (deadline == kNoDeadline) return std::chrono::milliseconds::max();
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds::zero());
}

// The point `reserve` before `deadline`, for work that must leave that much time after it; none
// stays none.
[[nodiscard]] inline Deadline earlier_by(Deadline deadline, std::chrono::milliseconds reserve) {
  if (deadline == kNoDeadline) return kNoDeadline;
  return deadline - reserve;
}

// A request's own `limit`, shortened to what is left before `deadline`.
[[nodiscard]] inline std::chrono::milliseconds limit_by(std::chrono::milliseconds limit,
                                                        Deadline deadline) {
  return std::min(limit, time_left(deadline));
}

}  // namespace quorlane
