#pragma once
// How long a test waits for a process, server, window or reply to be ready. What a test asserts
// about time stays as it is; only these waits grow on a slow or busy machine.
#include <chrono>

namespace quorlane::testing {

// `wait` times QUORLANE_TIMEOUT_SCALE, the factor CTest also applies to the suites' own limits
// (taken from the environment, else as configured); never less than `wait`.
std::chrono::milliseconds ready_wait(std::chrono::milliseconds wait);

}  // namespace quorlane::testing
