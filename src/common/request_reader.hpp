#pragma once
// Reads the opening line of the requests that arrive on one listening socket, on every accepted
// connection at once: a peer that stays silent or sends byte by byte holds up only itself, and
// only until its own time limit. The sign-in's loopback listener and the single-instance socket
// serve their local clients with it.
// Thread: the owner's one thread. Locks: none.
#include <chrono>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "common/unique_fd.hpp"

namespace quorlane::net {

// A connection whose reading ended: at its first line feed, at the byte limit, at the peer's end
// of sending or a read error, at its time limit, or because newer ones pushed it out. `bytes` is
// what came until then; answering on `fd` is up to the owner, and the connection closes with it.
struct ReadRequest {
  UniqueFd fd;
  std::string bytes;
};

struct ReaderLimits {
  std::size_t bytes = 4096;                        // read per connection, at most
  std::chrono::milliseconds per_connection{2000};  // for a connection to send its line
  std::size_t open_connections = 64;               // read at once; the oldest goes first
};

class RequestReader {
 public:
  // Serves `listen_fd`, a non-blocking listening socket that the caller keeps open. `admit`, when
  // set, sees each accepted descriptor first; a connection it refuses is closed unread.
  RequestReader(int listen_fd, ReaderLimits limits, std::function<bool(int fd)> admit = {});

  // Accepts the pending connections and reads what has arrived, without waiting. Answers the
  // connections whose reading ended, oldest first, or the system's error number when accepting
  // failed other than for want of a pending connection.
  [[nodiscard]] std::expected<std::vector<ReadRequest>, int> step();

  // Waits at most `most` for something for `step` to do: a new connection, bytes, an end of
  // sending, a time limit reached, or `wake_fd` (when not -1) becoming readable.
  void wait(std::chrono::milliseconds most, int wake_fd = -1) const;

  // True while no connection is being read.
  [[nodiscard]] bool idle() const { return open_.empty(); }

  // Hands over the connections still being read, as they stand, and forgets them.
  [[nodiscard]] std::vector<ReadRequest> take_open();

 private:
  struct Open {
    ReadRequest request;
    std::chrono::steady_clock::time_point deadline;
  };
  // Reads what has arrived on `open`; true when its reading has ended.
  [[nodiscard]] bool read_available(Open& open) const;
  // Accepts what is pending; the error number when accepting failed.
  [[nodiscard]] int accept_pending(std::vector<ReadRequest>& ended);

  int listen_fd_;
  ReaderLimits limits_;
  std::function<bool(int fd)> admit_;
  std::deque<Open> open_;
};

}  // namespace quorlane::net
