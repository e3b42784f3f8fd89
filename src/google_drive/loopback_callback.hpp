#pragma once
// The browser's side of the sign-in: the one-shot HTTP listener on 127.0.0.1 that receives the
// provider's redirect, how its request is read, and the three answers it writes (not found,
// error, and the success page). Per connection: its request line read as it arrives (at most
// 4096 bytes, waited for up to 2 s), one answer, close. Connections are read side by side, so a
// silent or slow client delays no other.
// Thread: the sign-in's thread. Locks: none.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorlane::google_drive {

inline constexpr std::uint16_t kLoopbackPort = 8765;
inline constexpr std::string_view kCallbackPath = "/callback";

// The query decoder of the callback: "%XX" (either case) becomes that byte, "+" a space, anything
// else stays; the bytes are then read as UTF-8 with each bad sequence replaced by U+FFFD.
[[nodiscard]] std::string url_decode(std::string_view value);

// What a request to the listener asked for.
struct CallbackRequest {
  std::string path;
  std::optional<std::string> code;   // decoded; empty values are skipped
  std::optional<std::string> error;  // decoded
  std::optional<std::string> state;  // decoded
};

// Reads the received bytes: the target is the second white-space separated word of the first
// line; it splits at the first "?" into path and query; of the query's "&"-separated pieces,
// "code", "error" and "state" with a non-empty value are kept (the last one of a name wins).
[[nodiscard]] CallbackRequest parse_callback_request(std::string_view received);

// The listener's answers, byte for byte.
[[nodiscard]] std::string not_found_answer();
[[nodiscard]] std::string error_answer(std::string_view error_text);
[[nodiscard]] std::string success_answer();

// The wait's error when the program ends while the browser has not answered.
inline constexpr std::string_view kAbandonedSignIn =
    "Đăng nhập Google đã bị hủy vì ứng dụng đang thoát";

// Time as the wait loop sees it: a monotonic clock and a sleep, real in the program and scripted
// in tests.
struct WaitClock {
  std::function<std::int64_t()> monotonic_ms;
  std::function<void(std::chrono::milliseconds)> sleep;
};
[[nodiscard]] WaitClock real_wait_clock();

// A non-blocking TCP listener on 127.0.0.1 that another listener cannot share but that can be
// bound again at once after an earlier one closed. Closed by its destructor.
class LoopbackListener {
 public:
  // Binds and listens; the error is the system's text ("Address already in use").
  [[nodiscard]] static Result<LoopbackListener> bind(std::uint16_t port);
  LoopbackListener(LoopbackListener&& other) noexcept;
  LoopbackListener& operator=(LoopbackListener&&) = delete;
  LoopbackListener(const LoopbackListener&) = delete;
  ~LoopbackListener();

  // The bound port (the one picked by the system when 0 was asked for).
  [[nodiscard]] std::uint16_t port() const;

  // Waits for the provider's redirect to `kCallbackPath`: polls every 200 ms for up to 120 s
  // (exactly 120 s still waits). Other paths get the not-found answer and the wait goes on at
  // once; a callback whose `state` is not `expected_state` gets the error answer
  // "state_mismatch" and the wait goes on; the first matching callback ends it: with its code
  // (success page), else with "Không nhận được mã xác thực từ Google (<error>)" (error answer;
  // "missing_code" when it named none). Other failures: the time-out text, or
  // "Lỗi kết nối socket: <system text>", or kAbandonedSignIn once `abandoned` (checked at every
  // poll) says the program is ending. Connections still being read when the wait ends get the
  // not-found answer.
  [[nodiscard]] Result<std::string> wait_for_code(std::string_view expected_state,
                                                  const WaitClock& clock,
                                                  const std::function<bool()>& abandoned = {});

 private:
  explicit LoopbackListener(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace quorlane::google_drive
