#pragma once
// ThreadSanitizer runs this code several times slower. A budget that a test hands the code under
// test for a local exchange to begin within (not a time the test asserts) grows by this factor in
// such a build, so that the exchange still starts inside it.

namespace quorlane::testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr int kSanitizerSlowdown = 10;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif

}  // namespace quorlane::testing
