#include "support/fake_http_server.hpp"

#include <gtest/gtest.h>

namespace quorlane::testing {

std::string RecordedRequest::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

FakeHttpServer::FakeHttpServer(Script script) : script_(std::move(script)) {
  // Every method and path goes to the script; a route (unlike a pre-routing hook) sees the body.
  const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded{req.method, req.target, req.path, {}, req.body};
    for (const auto& [name, value] : req.headers) {
      // cpp-httplib adds these itself; they were not sent.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
          name == "LOCAL_PORT") {
        continue;
      }
      recorded.headers.emplace(name, value);
    }
    Script script;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(recorded);
      script = script_;
    }
    res.status = 404;
    if (script) script(recorded, res);
  };
  server_.Get(".*", handle);
  server_.Post(".*", handle);
  server_.Put(".*", handle);
  server_.Patch(".*", handle);
  server_.Delete(".*", handle);
  port_ = server_.bind_to_any_port("127.0.0.1");
  EXPECT_GT(port_, 0) << "the fake server cannot bind 127.0.0.1";
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

FakeHttpServer::~FakeHttpServer() {
  // stop() does nothing until the accept loop runs, so a short test must wait for it first.
  while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeHttpServer::set_script(Script script) {
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace quorlane::testing
