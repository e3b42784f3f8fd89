/*
 * Accepts connections from one listening socket and reads each without blocking until a line feed,
 * the byte limit, the peer's end of sending, a read error or its deadline ends it. step first runs
 * accept_pending, which adds new connections to the back of open_, then gives each open connection
 * one pass of read_available and moves the finished ones into the returned vector. wait sleeps in
 * poll on the listener, an optional wake descriptor and every open connection, never past the
 * nearest deadline. take_open empties open_ into the owner's hands.
 */
#include "common/request_reader.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace quorlane::net {
namespace {

using Clock = std::chrono::steady_clock;

// These mean no connection is waiting now, or one went away before accept4 took it, so the accept
// loop stops and reports nothing.
bool no_connection_pending(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED;
}

}  // namespace

RequestReader::RequestReader(int listen_fd, ReaderLimits limits, std::function<bool(int fd)> admit)
    : listen_fd_(listen_fd), limits_(limits), admit_(std::move(admit)) {}

// Connections pushed out to make room go into `ended` before any of step's reads, so they come
// first. With open_connections 64 and 64 open, accepting a 65th moves the front one into `ended`
// with the bytes it had, and the new one joins the back with a deadline per_connection from now.
int RequestReader::accept_pending(std::vector<ReadRequest>& ended) {
  // Bounded, so that a flood of connections cannot keep the reading from going on.
  for (std::size_t accepted = 0; accepted < limits_.open_connections; ++accepted) {
    UniqueFd fd(::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd.valid()) {
      const int error = errno;
      return no_connection_pending(error) ? 0 : error;
    }
    // A refused descriptor is closed by fd's destructor at the continue, and it still counts
    // toward the loop's bound.
    if (admit_ && !admit_(fd.get())) continue;
    if (open_.size() >= limits_.open_connections) {
      ended.push_back(std::move(open_.front().request));
      open_.pop_front();
    }
    open_.push_back(Open{ReadRequest{std::move(fd), {}}, Clock::now() + limits_.per_connection});
  }
  return 0;
}

bool RequestReader::read_available(Open& open) const {
  std::string& bytes = open.request.bytes;
  char chunk[4096];
  // A line feed already held from an earlier step ends the reading at once. `room` keeps the total
  // at or below limits_.bytes: with 4096 allowed and 4000 held, recv is asked for 96 bytes at
  // most.
  while (bytes.size() < limits_.bytes && bytes.find('\n') == std::string::npos) {
    const std::size_t room = std::min(sizeof chunk, limits_.bytes - bytes.size());
    const ssize_t n = ::recv(open.request.fd.get(), chunk, room, MSG_DONTWAIT);
    if (n > 0) {
      bytes.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    // With nothing to read yet, the connection stays open until its deadline, which is checked
    // again on each step.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      return Clock::now() >= open.deadline;
    }
    return true;  // the peer's end of sending, or a failed read
  }
  return true;
}

std::expected<std::vector<ReadRequest>, int> RequestReader::step() {
  std::vector<ReadRequest> ended;
  if (const int error = accept_pending(ended); error != 0) return std::unexpected(error);
  for (auto it = open_.begin(); it != open_.end();) {
    if (read_available(*it)) {
      ended.push_back(std::move(it->request));
      it = open_.erase(it);
    } else {
      ++it;
    }
  }
  return ended;
}

void RequestReader::wait(std::chrono::milliseconds most, int wake_fd) const {
  auto until = Clock::now() + most;
  std::vector<pollfd> fds;
  fds.reserve(open_.size() + 2);
  fds.push_back({listen_fd_, POLLIN, 0});
  if (wake_fd >= 0) fds.push_back({wake_fd, POLLIN, 0});
  for (const auto& open : open_) {
    fds.push_back({open.request.fd.get(), POLLIN, 0});
    until = std::min(until, open.deadline);
  }
  // Rounding up keeps poll from waking just before a deadline, when read_available would still
  // find it unreached; a deadline already past becomes 0, and poll returns at once.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  (void)::poll(fds.data(), fds.size(), static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
}

std::vector<ReadRequest> RequestReader::take_open() {
  std::vector<ReadRequest> out;
  out.reserve(open_.size());
  for (auto& open : open_) out.push_back(std::move(open.request));
  open_.clear();
  return out;
}

}  // namespace quorlane::net
