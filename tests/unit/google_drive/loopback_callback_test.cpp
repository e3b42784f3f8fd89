// The sign-in's loopback listener: how the browser's request is read, the answers byte for byte,
// and the wait loop driven by a scripted clock, with clients queued on the real socket before the
// loop runs (so nothing depends on timing, but for a request that a client sends late).
#include "google_drive/loopback_callback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace quorlane::google_drive {
namespace {

// Tests the loopback sign-in listener in two ways. Pure helpers are checked directly:
// `url_decode`, `parse_callback_request` and the fixed answers. `LoopbackListener::wait_for_code`
// is checked with real client sockets. Clients connect, and usually send, before the wait starts,
// so the kernel queues them for the listener to accept in order. The wait gets a `WaitClock` from
// `ScriptedClock`, whose time moves only when the loop asks to sleep, so a time-out is counted in
// sleeps and never waited out.
TEST(LoopbackCallbackTest, UrlDecodeTurnsEscapesAndPlusIntoBytes) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // Escapes are case-insensitive, a "+" becomes a space, and incomplete or non-hex escapes are
  // kept literally. A decoded byte that is not valid UTF-8 on its own is not passed through raw.
  const Case cases[] = {
      {"4%2F0Ab%2Bc", "4/0Ab+c"},
      {"a+b", "a b"},
      {"%41%6a%6A", "Ajj"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz%4g", "%zz%4g"},
      {"%C3%A9", "é"},
      {"%FF", "\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(url_decode(c.in), c.out) << c.in;
}

TEST(LoopbackCallbackTest, RequestsAreReadFromTheirFirstLine) {
  struct Case {
    std::string_view received;
    std::string_view path;
    std::optional<std::string> code;
    std::optional<std::string> error;
    std::optional<std::string> state;
  };
  using std::nullopt;
  // A repeated key keeps its last value, an empty value or a bare key reads as absent, and only
  // the first "=" splits a pair. A no-break space also separates method and target, the path keeps
  // its case, and a line without a version or CRLF is still read.
  const Case cases[] = {
      {"GET /callback?code=abc&state=s1 HTTP/1.1\r\nHost: x\r\n\r\n", "/callback", "abc", nullopt,
       "s1"},
      {"POST /callback?error=e&code=c HTTP/1.0\r\n\r\n", "/callback", "c", "e", nullopt},
      {"GET /callback?code=one&code=two HTTP/1.1\r\n", "/callback", "two", nullopt, nullopt},
      {"GET /callback?code=&error= HTTP/1.1\r\n", "/callback", nullopt, nullopt, nullopt},
      {"GET /callback?code&x=1&=y HTTP/1.1\r\n", "/callback", nullopt, nullopt, nullopt},
      {"GET /callback?code=4%2F0Ab%2Bc+d HTTP/1.1\r\n", "/callback", "4/0Ab+c d", nullopt, nullopt},
      {"GET /callback?code=a=b HTTP/1.1\r\n", "/callback", "a=b", nullopt, nullopt},
      {"GET\u00A0/callback?code=nbsp HTTP/1.1\r\n", "/callback", "nbsp", nullopt, nullopt},
      {"GET /favicon.ico HTTP/1.1\r\n", "/favicon.ico", nullopt, nullopt, nullopt},
      {"GET /Callback?code=x HTTP/1.1\r\n", "/Callback", "x", nullopt, nullopt},
      {"GET\r\n", "", nullopt, nullopt, nullopt},
      {"", "", nullopt, nullopt, nullopt},
      {"GET /callback?code=x", "/callback", "x", nullopt, nullopt},
  };
  for (const auto& c : cases) {
    const CallbackRequest request = parse_callback_request(c.received);
    EXPECT_EQ(request.path, c.path) << c.received;
    EXPECT_EQ(request.code, c.code) << c.received;
    EXPECT_EQ(request.error, c.error) << c.received;
    EXPECT_EQ(request.state, c.state) << c.received;
  }
}

TEST(LoopbackCallbackTest, AnswersAreExactBytes) {
  EXPECT_EQ(not_found_answer(),
            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(error_answer("access_denied"),
            "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Connection: close\r\n\r\nGoogle OAuth error: access_denied");
  const std::string success = success_answer();
  // Splits headers from the page so that Content-Length can be checked against the page's real
  // size.
  const auto header_end = success.find("\r\n\r\n");
  ASSERT_NE(header_end, std::string::npos);
  const std::string page = success.substr(header_end + 4);
  EXPECT_EQ(success.substr(0, header_end + 4),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n");
  for (const char* part :
       {"<title>Quorlane - Đăng Nhập Thành Công</title>", "✅", "Đăng Nhập Google Thành Công!",
        "<strong>Quorlane</strong>", "Bạn có thể đóng tab này và quay lại ứng dụng.", "#0f172a"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
}

// A clock that only moves when the loop sleeps.
struct ScriptedClock {
  std::int64_t now = 1'000'000;
  int sleeps = 0;
  // The lambdas capture `this`, so the ScriptedClock must outlive the wait that uses them.
  WaitClock clock() {
    return WaitClock{[this] { return now; },
                     [this](std::chrono::milliseconds pause) {
                       ++sleeps;
                       // Each requested pause advances the time by exactly its length.
                       now += pause.count();
                     }};
  }
};

// A client connection to 127.0.0.1:`port` that has sent `request` (nothing when empty).
class Client {
 public:
  // The connect completes through the listen backlog before the listener accepts, which is what
  // lets clients queue up ahead of the wait.
  Client(std::uint16_t port, std::string_view request) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (!request.empty()) {
      EXPECT_EQ(::send(fd_, request.data(), request.size(), 0),
                static_cast<ssize_t>(request.size()));
    }
  }
  // Closing here also ends the connection for the listener's side.
  ~Client() { ::close(fd_); }
  void send(std::string_view request) {
    EXPECT_EQ(::send(fd_, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Makes `answer` give up after `limit` of silence instead of waiting for ever.
  void limit_waiting(std::chrono::seconds limit) {
    // Sets a receive time-out on the socket; zero microseconds are added to the whole seconds.
    const timeval tv{static_cast<time_t>(limit.count()), 0};
    EXPECT_EQ(::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv), 0);
  }

  // Everything the listener wrote, up to its close.
  std::string answer() {
    std::string out;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0) out.append(chunk, n);
    return out;
  }

 private:
  int fd_;
};

TEST(LoopbackCallbackTest, OtherPathsAndForeignStatesDoNotEndTheWait) {
  auto listener = LoopbackListener::bind(0);
  ASSERT_TRUE(listener.has_value()) << listener.error();
  const std::uint16_t port = listener->port();
  Client favicon(port, "GET /favicon.ico HTTP/1.1\r\n\r\n");
  Client silent(port, "");
  Client wrong_case(port, "GET /Callback?code=x&state=good HTTP/1.1\r\n\r\n");
  Client forged(port, "GET /callback?code=stolen&state=bad HTTP/1.1\r\n\r\n");
  Client stateless(port, "GET /callback?code=stolen HTTP/1.1\r\n\r\n");
  Client good(port, "GET /callback?code=4%2F0Ab%2Bc&state=good HTTP/1.1\r\n\r\n");
  ScriptedClock clock;
  // Queued clients are served in connect order. The favicon, the silent client and the wrong-case
  // path get a 404, and a bad or missing state gets an error answer. None of them ends the wait,
  // which ends only at the matching callback.
  const auto code = listener->wait_for_code("good", clock.clock());
  ASSERT_TRUE(code.has_value()) << code.error();
  EXPECT_EQ(*code, "4/0Ab+c");
  // Queued connections are served one after the other without a pause.
  EXPECT_EQ(clock.sleeps, 0);
  EXPECT_EQ(favicon.answer(), not_found_answer());
  EXPECT_EQ(silent.answer(), not_found_answer());
  EXPECT_EQ(wrong_case.answer(), not_found_answer());
  EXPECT_EQ(forged.answer(), error_answer("state_mismatch"));
  EXPECT_EQ(stateless.answer(), error_answer("state_mismatch"));
  EXPECT_EQ(good.answer(), success_answer());
}

// A browser's request may reach the socket after its connection was accepted, or in pieces.
TEST(LoopbackCallbackTest, ARequestArrivingAfterItsConnectionIsStillRead) {
  const std::string_view request = "GET /callback?code=c&state=s HTTP/1.1\r\n\r\n";
  // With 0 the whole request arrives late; with 16 it arrives in two pieces.
  for (const std::size_t at_once : {std::size_t{0}, std::size_t{16}}) {
    auto listener = LoopbackListener::bind(0);
    ASSERT_TRUE(listener.has_value());
    Client client(listener->port(), request.substr(0, at_once));
    std::thread late([&] {
      // Real time passes here; the scripted clock does not move with it.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      client.send(request.substr(at_once));
    });
    ScriptedClock clock;
    const auto code = listener->wait_for_code("s", clock.clock());
    late.join();
    ASSERT_TRUE(code.has_value()) << at_once << ": " << code.error();
    EXPECT_EQ(*code, "c");
    EXPECT_EQ(client.answer(), success_answer());
  }
}

// Connections were read one after the other, each silent one waited for 2 s: 65 local clients
// that connected and said nothing held the browser's redirect back past the sign-in's time-out.
TEST(LoopbackCallbackTest, SilentAndUnfinishedClientsHoldNoOtherConnectionBack) {
  auto listener = LoopbackListener::bind(0);
  ASSERT_TRUE(listener.has_value());
  const std::uint16_t port = listener->port();
  std::vector<std::unique_ptr<Client>> idle;
  idle.reserve(66);
  // Sixty-five clients that send nothing, plus one that stops halfway through its request line.
  for (int i = 0; i < 65; ++i) idle.push_back(std::make_unique<Client>(port, ""));
  idle.push_back(std::make_unique<Client>(port, "GET /callback?co"));
  Client browser(port, "GET /callback?code=c&state=s HTTP/1.1\r\n\r\n");
  // If the listener hangs, the read gives up after 20 s and the test fails instead of blocking.
  browser.limit_waiting(std::chrono::seconds(20));
  ScriptedClock clock;
  // Runs the wait on another thread so that this thread can read the browser's answer while it
  // runs.
  auto waited =
      std::async(std::launch::async, [&] { return listener->wait_for_code("s", clock.clock()); });
  // Answered while every other client still holds its connection open without a request line.
  EXPECT_EQ(browser.answer(), success_answer());
  const auto code = waited.get();
  ASSERT_TRUE(code.has_value()) << code.error();
  EXPECT_EQ(*code, "c");
  // The idle clients each get a 404, once the listener has dealt with their connections.
  for (const auto& client : idle) EXPECT_EQ(client->answer(), not_found_answer());
}

TEST(LoopbackCallbackTest, ACallbackWithoutCodeEndsTheWaitWithItsError) {
  struct Case {
    std::string_view query;
    std::string_view named;
  };
  // A named error is reported as it stands; no code, or an empty one, is reported as missing_code.
  const Case cases[] = {
      {"error=access_denied&state=s", "access_denied"},
      {"state=s", "missing_code"},
      {"code=&error=&state=s", "missing_code"},
  };
  for (const auto& c : cases) {
    auto listener = LoopbackListener::bind(0);
    ASSERT_TRUE(listener.has_value());
    Client client(listener->port(), "GET /callback?" + std::string(c.query) + " HTTP/1.1\r\n\r\n");
    ScriptedClock clock;
    const auto code = listener->wait_for_code("s", clock.clock());
    ASSERT_FALSE(code.has_value()) << c.query;
    // The same name appears in the returned error and in the answer sent to the browser.
    EXPECT_EQ(code.error(), "Không nhận được mã xác thực từ Google (" + std::string(c.named) + ")");
    EXPECT_EQ(client.answer(), error_answer(c.named));
  }
}

TEST(LoopbackCallbackTest, TheWaitEndsAfterOneHundredAndTwentySeconds) {
  auto listener = LoopbackListener::bind(0);
  ASSERT_TRUE(listener.has_value());
  ScriptedClock clock;
  const std::int64_t start = clock.now;
  // No client ever connects, so only the clock can end the wait.
  const auto code = listener->wait_for_code("s", clock.clock());
  ASSERT_FALSE(code.has_value());
  EXPECT_EQ(code.error(), "Hết thời gian chờ đăng nhập Google (Timeout 120s)");
  // Exactly 120 s still waits: 600 pauses reach it, the 601st passes it.
  EXPECT_EQ(clock.sleeps, 601);
  // Each pause is 200 ms: 601 × 200 = 120,200 ms.
  EXPECT_EQ(clock.now - start, 120'200);
}

TEST(LoopbackCallbackTest, APortIsFreeAgainAtOnceButNeverShared) {
  std::uint16_t port = 0;
  {
    auto first = LoopbackListener::bind(0);
    ASSERT_TRUE(first.has_value());
    port = first->port();
    // Binding a port that is already held fails with the system's error text.
    auto second = LoopbackListener::bind(port);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "Address already in use");
    // The served connection, closed by the listener's side first, lingers in TIME_WAIT.
    Client client(port, "GET /callback?code=c&state=s HTTP/1.1\r\n\r\n");
    ScriptedClock clock;
    ASSERT_TRUE(first->wait_for_code("s", clock.clock()).has_value());
    (void)client.answer();
  }
  // Binding the same port right after the first listener is gone succeeds, even though the served
  // connection lingers.
  auto retry = LoopbackListener::bind(port);
  ASSERT_TRUE(retry.has_value()) << retry.error();
  // While `retry` holds the port, a second bind is still refused.
  auto another = LoopbackListener::bind(port);
  EXPECT_FALSE(another.has_value());
}

}  // namespace
}  // namespace quorlane::google_drive
