#pragma once
// A scripted HTTP server on 127.0.0.1 for tests of the program's outgoing requests: it records
// every request it receives and answers each from the test's script. Started by the constructor on
// a free port, stopped (and its threads joined) by the destructor.
// Thread: the script runs on the server's threads; requests() and set_script() from any thread.
#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorlane::testing {

// One request as it arrived.
struct RecordedRequest {
  std::string method;
  std::string target;  // path and query exactly as sent
  std::string path;
  std::multimap<std::string, std::string, httplib::detail::ci> headers;
  std::string body;

  [[nodiscard]] bool has_header(const std::string& name) const { return headers.contains(name); }
  // The first value of `name`, or "" when absent.
  [[nodiscard]] std::string header(const std::string& name) const;
};

class FakeHttpServer {
 public:
  // Sets the reply to `request` in `response`; left alone, the reply is 404 with an empty body.
  using Script = std::function<void(const RecordedRequest& request, httplib::Response& response)>;

  explicit FakeHttpServer(Script script = {});
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  [[nodiscard]] std::string base_url() const;
  void set_script(Script script);
  [[nodiscard]] std::vector<RecordedRequest> requests() const;

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex mutex_;
  Script script_;                          // guarded by mutex_
  std::vector<RecordedRequest> requests_;  // guarded by mutex_
};

}  // namespace quorlane::testing
