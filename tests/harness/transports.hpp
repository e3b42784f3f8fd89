#pragma once
// The harness's two ways in: one JSON request a line on standard input with one answer a line on
// standard output, and an HTTP server on 127.0.0.1 that serves the page, `POST /ipc/<command>`
// and the events as a server-sent-event stream at `/events`.
// Thread: each transport runs on its own thread(s) and calls Harness::request().
#include <cstdint>
#include <memory>
#include <string>

#include "harness.hpp"

namespace quorlane::harness {

// Reads requests {"id":..,"cmd":"..","args":{..}} until end of input or harness_exit; answers
// {"id":..,"ok":..} or {"id":..,"err":".."}. Requests start in the order they come, and all but
// the program's task commands are answered before the next one starts; a task command is
// answered when it finishes, so its answer may come after those of later requests (the ids tell
// them apart). A line that is not such a request is answered with "err" and id null (or its id).
// End of input and harness_exit let the tasks taken finish and answer before the shutdown flush.
void serve_stdio(Harness& harness);

// Blocks until serve_stdio has taken every request written to standard input so far, or has
// stopped reading. Once exit_app has ended the program those are answered at once, so that the
// requests of a file after it are answered before the process ends.
void wait_until_stdin_taken();

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // The bound port (the one asked for, or the one picked for 0).
  [[nodiscard]] virtual int port() const = 0;
  // Stops serving and waits for the server's threads.
  virtual void stop() = 0;
};

// Binds 127.0.0.1:`port` (0 picks a free one) and serves on a thread of its own; the error text
// when the port cannot be bound.
[[nodiscard]] Result<std::unique_ptr<HttpTransport>> start_http(Harness& harness, int port);

}  // namespace quorlane::harness
