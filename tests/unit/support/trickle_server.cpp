#include "support/trickle_server.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <arpa/inet.h>

#include <cstddef>
#include <string_view>
#include <utility>

namespace quorlane::testing {
namespace {

constexpr std::chrono::milliseconds kStopCheck{50};

// The Content-Length of a request's header block, 0 when it has none.
std::size_t content_length(std::string_view head) {
  constexpr std::string_view kName = "content-length:";
  std::string lower(head);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto at = lower.find(kName);
  if (at == std::string::npos) return 0;
  return std::stoul(lower.substr(at + kName.size()));
}

// Reads until the request's headers and body are in; false when the peer went away first.
bool read_request(int fd) {
  std::string request;
  char buffer[4096];
  for (;;) {
    const auto end = request.find("\r\n\r\n");
    if (end != std::string::npos &&
        request.size() >= end + 4 + content_length(std::string_view(request).substr(0, end))) {
      return true;
    }
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    request.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

TrickleServer::TrickleServer(std::vector<TricklePiece> reply)
    : reply_(std::move(reply)), listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool listening =
      listener_.valid() &&
      ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::listen(listener_.get(), 16) == 0 &&
      ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0;
  EXPECT_TRUE(listening) << "the trickle server cannot listen on 127.0.0.1";
  if (!listening) return;
  port_ = ntohs(address.sin_port);
  accept_thread_ = std::thread([this] { accept_loop(); });
}

TrickleServer::~TrickleServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopping_changed_.notify_all();
  if (accept_thread_.joinable()) accept_thread_.join();
  for (std::thread& thread : served_) thread.join();
}

std::string TrickleServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool TrickleServer::wait(std::chrono::milliseconds pause) {
  std::unique_lock lock(mutex_);
  return !stopping_changed_.wait_for(lock, pause, [this] { return stopping_; });
}

void TrickleServer::accept_loop() {
  while (wait(std::chrono::milliseconds(0))) {
    pollfd ready{listener_.get(), POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(kStopCheck.count())) <= 0) continue;
    UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) continue;
    served_.emplace_back(
        [this, fd = std::make_shared<UniqueFd>(std::move(connection))] { serve(std::move(*fd)); });
  }
}

void TrickleServer::serve(UniqueFd connection) {
  if (!read_request(connection.get())) return;
  for (const TricklePiece& piece : reply_) {
    if (!wait(piece.pause)) return;
    if (::send(connection.get(), piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(piece.bytes.size())) {
      return;
    }
  }
  ::shutdown(connection.get(), SHUT_WR);
}

}  // namespace quorlane::testing
