#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "shell/app_context.hpp"
#include "shell/page_response.hpp"
#include "transports.hpp"

namespace quorlane::harness {
namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr auto kStreamPoll = std::chrono::milliseconds(200);

// The events not yet sent to one `/events` stream.
struct EventQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::string> pending;
};

class HttpServer final : public HttpTransport {
 public:
  explicit HttpServer(Harness& harness) : harness_(harness) {
    harness_.add_event_listener([this](std::string_view name) { broadcast(name); });
    server_.Post(R"(/ipc/(.+))",
                 [this](const httplib::Request& req, httplib::Response& res) { ipc(req, res); });
    server_.Get("/events",
                [this](const httplib::Request&, httplib::Response& res) { stream_events(res); });
    server_.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
      const auto page = shell::serve_page_file(req.path);
      res.status = page.status;
      res.set_header("Content-Security-Policy", std::string(shell::kContentSecurityPolicy));
      res.set_content(page.body, std::string(page.content_type));
    });
  }

  Result<int> bind(int port) {
    if (port == 0) {
      port_ = server_.bind_to_any_port(kHost);
      if (port_ < 0) return fail("cannot bind 127.0.0.1");
    } else {
      if (!server_.bind_to_port(kHost, port))
        return fail("cannot bind 127.0.0.1:" + std::to_string(port));
      port_ = port;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    return port_;
  }

  int port() const override { return port_; }

  void stop() override {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void ipc(const httplib::Request& req, httplib::Response& res) {
    const std::string command = req.matches[1];
    auto args = req.body.empty() ? Result<json::Value>(json::Value::object())
                                 : json::parse_strict(req.body);
    std::string frame;
    if (!args) {
      frame = R"({"err":"malformed JSON arguments"})";
    } else {
      frame = harness_.request(command, std::move(*args));
    }
    res.set_content(frame, "application/json");
    // The answer still goes out: stopping the server waits for the threads writing answers.
    if (harness_.exiting()) harness_.begin_exit();
  }

  void stream_events(httplib::Response& res) {
    auto queue = std::make_shared<EventQueue>();
    {
      std::lock_guard lock(mutex_);
      queues_.push_back(queue);
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream", [this, queue](std::size_t, httplib::DataSink& sink) {
          std::unique_lock lock(queue->mutex);
          queue->ready.wait_for(lock, kStreamPoll, [&] { return !queue->pending.empty(); });
          while (!queue->pending.empty()) {
            const std::string message = std::move(queue->pending.front());
            queue->pending.pop_front();
            if (!sink.write(message.data(), message.size())) return false;
          }
          if (harness_.exiting()) {
            sink.done();
            return false;
          }
          return sink.is_writable();
        });
  }

  void broadcast(std::string_view name) {
    const std::string message = "event: " + std::string(name) + "\ndata: null\n\n";
    std::lock_guard lock(mutex_);
    std::erase_if(queues_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : queues_) {
      if (auto queue = weak.lock()) {
        std::lock_guard queue_lock(queue->mutex);
        queue->pending.push_back(message);
        queue->ready.notify_all();
      }
    }
  }

  Harness& harness_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::weak_ptr<EventQueue>> queues_;  // guarded by mutex_
};

}  // namespace

Result<std::unique_ptr<HttpTransport>> start_http(Harness& harness, int port) {
  auto server = std::make_unique<HttpServer>(harness);
  if (auto bound = server->bind(port); !bound) return fail(bound.error());
  return std::unique_ptr<HttpTransport>(std::move(server));
}

}  // namespace quorlane::harness
