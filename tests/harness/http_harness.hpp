#pragma once
// The harness in HTTP mode for its end-to-end tests, and a plain HTTP/1.1 connection to it that
// writes requests exactly as given.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "harness_process.hpp"
#include "support/ready_wait.hpp"

namespace quorlane::harness {

// A plain HTTP/1.1 connection to the harness; requests are written as given.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Writes all of `request`, however many writes a large one takes; a connection the server
  // closed meanwhile is a failure of the test, not a SIGPIPE that ends it.
  void send(std::string_view request) {
    while (!request.empty()) {
      const ssize_t n = ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      request.remove_prefix(static_cast<std::size_t>(n));
    }
    EXPECT_TRUE(request.empty()) << request.size() << " bytes not sent";
  }
  // What arrives until `marker` has been seen (or the connection ends or stays silent for 120 s,
  // longer on a slow machine). An import answers only once it is done: a 20 MiB one takes 15 s
  // of a sanitized build alone, and four times as long beside a full suite on a loaded machine.
  std::string read_until(std::string_view marker) {
    const auto silence = static_cast<int>(testing::ready_wait(std::chrono::seconds(120)).count());
    while (received_.find(marker) == std::string::npos) {
      pollfd fd{fd_, POLLIN, 0};
      if (::poll(&fd, 1, silence) <= 0) break;
      char chunk[4096];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n <= 0) break;
      received_.append(chunk, static_cast<std::size_t>(n));
    }
    return received_;
  }
  // Everything until the server closes the connection.
  std::string read_to_end() { return read_until(std::string_view("\0", 1)); }

 private:
  int fd_ = -1;
  std::string received_;
};

inline std::string post(int port, const std::string& command, const std::string& body,
                        const std::string& extra_headers = "") {
  // The whole request is made before connecting: copying a large body on a loaded machine can
  // take longer than the server waits for a silent connection.
  const std::string request =
      "POST /ipc/" + command + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
      extra_headers + "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  RawConnection connection(port);
  connection.send(request);
  return connection.read_to_end();
}

// The harness in HTTP mode on a free port.
struct HttpHarness {
  explicit HttpHarness(const std::filesystem::path& dir) : process(dir, {"--http", "127.0.0.1:0"}) {
    const std::string first = process.next_line();
    constexpr std::string_view kPrefix = "listening http://127.0.0.1:";
    EXPECT_TRUE(first.starts_with(kPrefix)) << first;
    if (first.starts_with(kPrefix)) port = std::stoi(first.substr(kPrefix.size()));
  }
  HarnessProcess process;
  int port = 0;
};

}  // namespace quorlane::harness
