/*
 * Runs the sign-in's loopback HTTP listener and turns the browser's redirect into the
 * authorization code. wait_for_code hands the listening socket to a request reader that accepts
 * connections and gathers their bytes; each finished request goes to answer, which parses it,
 * writes one of the three fixed answers and decides whether the wait ends. When it ends, for any
 * reason, end_wait first answers the connections still being read. Time comes through a WaitClock
 * so that tests can script it.
 */
#include "google_drive/loopback_callback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

#include "common/request_reader.hpp"
#include "common/text.hpp"

namespace quorlane::google_drive {
namespace {

// The whole wait's budget, measured on the WaitClock from the first reading; the pause is used
// both as the idle sleep and as the longest single wait on sockets being read.
constexpr std::int64_t kWaitLimitMs = 120'000;
constexpr std::chrono::milliseconds kPollPause{200};
constexpr std::size_t kReadLimit = 4096;
constexpr std::chrono::milliseconds kRequestWait{2000};
constexpr std::size_t kOpenRequests = 64;
constexpr std::string_view kStateMismatch = "state_mismatch";

// Sent as the body of the success answer, whose Content-Length is this UTF-8 text's byte size, not
// its character count.
constexpr std::string_view kSuccessPage =
    "<!DOCTYPE html>\n"
    "<html lang=\"vi\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>Quorlane - Đăng Nhập Thành Công</title>\n"
    "</head>\n"
    "<body style=\"margin:0;min-height:100vh;display:flex;align-items:center;"
    "justify-content:center;background:#0f172a;color:#f8fafc;text-align:center;"
    "font-family:-apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, sans-serif;\">\n"
    "<div style=\"background:#1e293b;padding:40px;border-radius:16px;"
    "box-shadow:0 10px 25px rgba(0,0,0,0.5);max-width:480px;\">\n"
    "<div style=\"font-size:48px;margin-bottom:12px;\">✅</div>\n"
    "<h1 style=\"color:#38bdf8;margin-top:0;\">Đăng Nhập Google Thành Công!</h1>\n"
    "<p style=\"color:#94a3b8;font-size:15px;\">Tài khoản Google Drive của bạn đã được liên kết "
    "với <strong>Quorlane</strong>. Bạn có thể đóng tab này và quay lại ứng dụng.</p>\n"
    "</div>\n"
    "</body>\n"
    "</html>\n";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The runs of characters between Unicode white space, of valid UTF-8 text.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto length = static_cast<std::int32_t>(s.size());
  std::int32_t i = 0;
  std::int32_t word_start = -1;
  while (i < length) {
    const std::int32_t at = i;
    UChar32 c = 0;
    // U8_NEXT moves i past one code point and gives a negative c for an ill-formed sequence, which
    // is counted as part of a word, not as a separator.
    U8_NEXT(bytes, i, length, c);
    const bool space = c >= 0 && u_isUWhiteSpace(c);
    if (space && word_start >= 0) {
      out.push_back(s.substr(word_start, at - word_start));
      word_start = -1;
    } else if (!space && word_start < 0) {
      word_start = at;
    }
  }
  if (word_start >= 0) out.push_back(s.substr(word_start));
  return out;
}

std::string system_error(int error) { return std::strerror(error); }

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a peer that has already closed report an error here instead of raising
    // SIGPIPE; a short send is resumed from where it stopped.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // a failed answer is ignored
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The limits of one request: its bytes (the browser's request may reach the socket a moment
// after its connection was accepted, or in pieces, so it is given time), and how many are read
// at once.
constexpr net::ReaderLimits kRequestLimits{kReadLimit, kRequestWait, kOpenRequests};

// Answers one request and closes its connection; the wait's outcome when it ends the wait.
std::optional<Result<std::string>> answer(const net::ReadRequest& received,
                                          std::string_view expected_state) {
  const CallbackRequest request = parse_callback_request(received.bytes);
  const int connection = received.fd.get();
  // Any other path, including the empty one a malformed request line gives, gets 404 and the wait
  // goes on.
  if (request.path != kCallbackPath) {
    write_all(connection, not_found_answer());
    return std::nullopt;
  }
  // A callback that is not the answer to this sign-in's request must not end it.
  if (request.state != expected_state) {
    // A callback with no state at all lands here too, since an absent optional never equals the
    // expected text.
    write_all(connection, error_answer(kStateMismatch));
    return std::nullopt;
  }
  // A matching callback ends the wait whether or not it carries a code; a code is present only
  // when its value was non-empty.
  if (request.code) {
    write_all(connection, success_answer());
    return *request.code;
  }
  const std::string error = request.error.value_or("missing_code");
  write_all(connection, error_answer(error));
  return fail("Không nhận được mã xác thực từ Google (" + error + ")");
}

// Ends the wait with `outcome`: connections still being read get the not-found answer.
Result<std::string> end_wait(net::RequestReader& reader, Result<std::string> outcome) {
  // Every connection the reader still holds is answered 404 before the outcome is returned, so no
  // pending browser request is left without a reply.
  for (const auto& request : reader.take_open()) write_all(request.fd.get(), not_found_answer());
  return outcome;
}

}  // namespace

std::string url_decode(std::string_view value) {
  std::string bytes;
  bytes.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // An escape needs two more characters after the percent; otherwise, or when either is not a
    // hex digit, the percent is copied as it stands. E.g. "a+b%2B%zz" decodes to "a b+%zz".
    if (c == '%' && i + 2 < value.size()) {
      const int high = hex_value(value[i + 1]);
      const int low = hex_value(value[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(c == '+' ? ' ' : c);
  }
  return text::to_valid_utf8(bytes);
}

CallbackRequest parse_callback_request(std::string_view received) {
  // The bytes are made valid UTF-8 first so that the word split can walk code points; only the
  // request line is kept, or the whole text when it holds no newline.
  const std::string text = text::to_valid_utf8(received);
  std::string_view line = text;
  if (const auto end = line.find('\n'); end != std::string_view::npos) {
    line = line.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  const auto parts = words(line);
  // E.g. "GET /callback?code=4%2Fab&state=&state=xy HTTP/1.1" gives path "/callback", code "4/ab"
  // and state "xy": the empty state piece is skipped and a later piece of a name overwrites an
  // earlier one. A line of fewer than two words gives an empty path.
  const std::string_view target = parts.size() >= 2 ? parts[1] : std::string_view();
  CallbackRequest request;
  const auto question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question == std::string_view::npos) return request;
  std::string_view query = target.substr(question + 1);
  while (true) {
    const auto amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    if (const auto eq = piece.find('='); eq != std::string_view::npos && eq + 1 < piece.size()) {
      const std::string_view name = piece.substr(0, eq);
      const std::string_view value = piece.substr(eq + 1);
      if (name == "code") request.code = url_decode(value);
      if (name == "error") request.error = url_decode(value);
      if (name == "state") request.state = url_decode(value);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return request;
}

std::string not_found_answer() {
  return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// No Content-Length is sent; with Connection: close the body ends where the connection does.
std::string error_answer(std::string_view error_text) {
  return "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Connection: close\r\n\r\nGoogle OAuth error: " +
         std::string(error_text);
}

std::string success_answer() {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(kSuccessPage.size()) + "\r\nConnection: close\r\n\r\n" +
         std::string(kSuccessPage);
}

// Milliseconds of the steady clock, whose epoch is arbitrary, so only differences such as the
// wait's elapsed time mean anything; the sleep converts the pause to microseconds for usleep.
WaitClock real_wait_clock() {
  return WaitClock{
      [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      },
      [](std::chrono::milliseconds pause) {
        ::usleep(static_cast<useconds_t>(pause.count() * 1000));
      },
  };
}

Result<LoopbackListener> LoopbackListener::bind(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(system_error(errno));
  // The listener owns the descriptor from here on, so the failure returns below close it through
  // the destructor.
  LoopbackListener listener(fd);
  // Lets a retry bind while the last sign-in's connections linger in TIME_WAIT; a second live
  // listener is still refused, as SO_REUSEADDR on Linux never shares a listening port.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    return fail(system_error(errno));
  }
  return listener;
}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

LoopbackListener::~LoopbackListener() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint16_t LoopbackListener::port() const {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

Result<std::string> LoopbackListener::wait_for_code(std::string_view expected_state,
                                                    const WaitClock& clock,
                                                    const std::function<bool()>& abandoned) {
  net::RequestReader reader(fd_, kRequestLimits);
  // The abandonment check comes before the time-out check, so when both hold, the wait fails with
  // kAbandonedSignIn.
  const std::int64_t start = clock.monotonic_ms();
  for (;;) {
    if (abandoned && abandoned()) return end_wait(reader, fail(std::string(kAbandonedSignIn)));
    // Strictly greater: with a start of 1000, a reading of 121000 still waits and 121001 ends the
    // wait.
    if (clock.monotonic_ms() - start > kWaitLimitMs) {
      return end_wait(reader, fail("Hết thời gian chờ đăng nhập Google (Timeout 120s)"));
    }
    auto ended = reader.step();
    if (!ended) return end_wait(reader, fail("Lỗi kết nối socket: " + system_error(ended.error())));
    for (const auto& request : *ended) {
      if (auto outcome = answer(request, expected_state)) {
        return end_wait(reader, std::move(*outcome));
      }
    }
    // Served requests go back to accepting at once; requests being read are waited for on their
    // sockets, and only a listener with nothing to read pauses between polls.
    if (!ended->empty()) continue;
    if (reader.idle()) {
      clock.sleep(kPollPause);
    } else {
      reader.wait(kPollPause);
    }
  }
}

}  // namespace quorlane::google_drive
