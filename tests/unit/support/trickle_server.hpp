#pragma once
// A bare HTTP server on 127.0.0.1 that answers every connection with a scripted reply sent piece
// by piece, each after its pause: for tests of a client's limits on silence, down to single bytes
// inside a header line, which a server library that writes each header whole cannot show. Started
// by the constructor on a free port, stopped (threads joined, pauses cut short) by the destructor.
// Thread: the connections are served on the server's own threads.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/unique_fd.hpp"

namespace quorlane::testing {

// Bytes of the reply, sent once `pause` has passed after the piece before (or the request).
struct TricklePiece {
  std::chrono::milliseconds pause{0};
  std::string bytes;
};

class TrickleServer {
 public:
  // The reply is sent after the whole request (its headers and a body of Content-Length bytes)
  // arrived; the connection is closed after the last piece.
  explicit TrickleServer(std::vector<TricklePiece> reply);
  ~TrickleServer();
  TrickleServer(const TrickleServer&) = delete;
  TrickleServer& operator=(const TrickleServer&) = delete;

  // "http://127.0.0.1:<port>"
  [[nodiscard]] std::string base_url() const;

 private:
  void accept_loop();
  void serve(UniqueFd connection);
  // Waits `pause`; false when the server is stopping.
  bool wait(std::chrono::milliseconds pause);

  std::vector<TricklePiece> reply_;
  UniqueFd listener_;
  int port_ = -1;
  std::mutex mutex_;
  std::condition_variable stopping_changed_;
  bool stopping_ = false;            // guarded by mutex_
  std::vector<std::thread> served_;  // only the accept thread touches it
  std::thread accept_thread_;
};

}  // namespace quorlane::testing
