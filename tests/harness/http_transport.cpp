#include <httplib.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/page_response.hpp"
#include "transports.hpp"

namespace quorlane::harness {
namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr auto kStreamPoll = std::chrono::milliseconds(200);
// Bounds on what clients can make the harness hold: connections served at once (a further one
// waits to be accepted), open event streams, events queued for a stream that does not read, and
// the size of a request body.
constexpr std::size_t kMaxConnections = 64;
constexpr std::size_t kMaxStreams = 16;
constexpr std::size_t kMaxQueuedEvents = 1024;
// The largest body the page sends: a backup file of up to 64 MiB (its `importPieceBytes`, whole
// or as one piece) as a JSON string, where a control character takes six bytes ("\u0001"),
// inside the envelope of the command's other arguments.
constexpr std::size_t kPageFileBytes = std::size_t{64} << 20;
constexpr std::size_t kEscapedByteBytes = 6;
constexpr std::size_t kEnvelopeBytes = std::size_t{64} << 10;
constexpr std::size_t kMaxBodyBytes = kPageFileBytes * kEscapedByteBytes + kEnvelopeBytes;

// The answer to a body the harness will not hold, as JSON like every other answer of /ipc.
void refuse_body(httplib::Response& res, int status, std::string_view reason) {
  res.status = status;
  res.set_content(R"({"err":")" + std::string(reason) + R"("})", "application/json; charset=utf-8");
}

// A page file of known length goes out as it is: the library would otherwise brotli-compress every
// text file at its slowest setting, seconds for the page's script.
void set_uncompressed(httplib::Response& res, std::string body, std::string_view content_type) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(
      shared->size(), std::string(content_type),
      [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(shared->data() + offset, length);
      });
}

// Serves each connection on a thread of its own, so that open event streams never take the
// threads that command requests need; finished threads are joined as new connections come.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    std::unique_lock lock(mutex_);
    reap(lock);
    changed_.wait(lock, [&] { return running_ < kMaxConnections; });
    auto done = std::make_shared<bool>(false);
    ++running_;
    threads_.push_back(Worker{std::thread([this, fn = std::move(fn), done] {
                                fn();
                                std::lock_guard finished(mutex_);
                                *done = true;
                                --running_;
                                changed_.notify_all();
                              }),
                              done});
  }

  void shutdown() override {
    std::vector<Worker> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(threads_);
    }
    for (auto& worker : workers) worker.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<bool> done;  // guarded by mutex_
  };

  // Joins the threads whose connection has ended. REQUIRES: `lock` holds mutex_.
  void reap(std::unique_lock<std::mutex>& lock) {
    std::vector<Worker> finished;
    std::erase_if(threads_, [&](Worker& w) {
      if (!*w.done) return false;
      finished.push_back(std::move(w));
      return true;
    });
    lock.unlock();
    for (auto& worker : finished) worker.thread.join();
    lock.lock();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t running_ = 0;      // guarded by mutex_
  std::vector<Worker> threads_;  // guarded by mutex_
};

// The events not yet sent to one `/events` stream.
struct EventQueue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::string> pending;
  bool overflowed = false;  // the client stopped reading; the stream is ended
};

class HttpServer final : public HttpTransport {
 public:
  explicit HttpServer(Harness& harness) : harness_(harness) {
    server_.new_task_queue = [] { return new ConnectionThreads; };
    // An answer's headers and body are two writes: without this the second waits for the
    // client's delayed acknowledgement.
    server_.set_tcp_nodelay(true);
    server_.set_payload_max_length(kMaxBodyBytes);
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (from_own_page(req)) return httplib::Server::HandlerResponse::Unhandled;
      res.status = 403;
      res.set_content("Forbidden", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    });
    server_.Post(R"(/ipc/(.+))", [this](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& read) {
      if (auto body = read_body(req, res, read)) ipc(req.matches[1], *body, res);
    });
    server_.Get("/events",
                [this](const httplib::Request&, httplib::Response& res) { stream_events(res); });
    server_.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
      const auto page = shell::serve_page_file(req.path);
      res.status = page.status;
      res.set_header("Content-Security-Policy", std::string(shell::kContentSecurityPolicy));
      set_uncompressed(res, std::string(page.body), page.content_type);
    });
  }

  Result<int> bind(int port) {
    if (port == 0) {
      port_ = server_.bind_to_any_port(kHost);
      if (port_ < 0) return fail("cannot bind 127.0.0.1");
    } else {
      if (!server_.bind_to_port(kHost, port)) {
        return fail("cannot bind 127.0.0.1:" + std::to_string(port));
      }
      port_ = port;
    }
    own_host_ = std::string(kHost) + ":" + std::to_string(port_);
    own_origin_ = "http://" + own_host_;
    // Only a server that serves hears events; it lives until the process ends.
    harness_.add_event_listener([this](std::string_view name) { broadcast(name); });
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    return port_;
  }

  int port() const override { return port_; }

  void stop() override {
    stopping_.store(true);
    {
      std::lock_guard lock(mutex_);
      for (const auto& weak : queues_) {
        if (auto queue = weak.lock()) queue->ready.notify_all();
      }
    }
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  // Only the page this server serves may use it: the Host must name this address, and a request
  // that carries an Origin (every cross-site one does) must come from it.
  bool from_own_page(const httplib::Request& req) const {
    if (req.get_header_value_count("Host") != 1 || req.get_header_value("Host") != own_host_) {
      return false;
    }
    const std::size_t origins = req.get_header_value_count("Origin");
    return origins == 0 || (origins == 1 && req.get_header_value("Origin") == own_origin_);
  }

  // The request's body, read here so that a body sent in chunks is bounded as one with a length;
  // none (and the refusal answered) when it is larger than kMaxBodyBytes or cut short.
  static std::optional<std::string> read_body(const httplib::Request& req, httplib::Response& res,
                                              const httplib::ContentReader& read) {
    std::string body;
    // Room for the announced length at once: growing to a few hundred MiB by doubling would
    // hold up to twice as much for a moment.
    const std::string announced = req.get_header_value("Content-Length");
    std::size_t length = 0;
    const auto parsed =
        std::from_chars(announced.data(), announced.data() + announced.size(), length);
    if (parsed.ec == std::errc() && length <= kMaxBodyBytes) body.reserve(length);
    bool too_large = false;
    const bool whole = read([&](const char* data, std::size_t length) {
      too_large = length > kMaxBodyBytes - body.size();
      if (!too_large) body.append(data, length);
      return !too_large;
    });
    // The library refuses a body whose announced length is too large with 413 itself.
    if (too_large || res.status == 413) {
      refuse_body(res, 413,
                  "the request body is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
      return std::nullopt;
    }
    if (!whole) {
      refuse_body(res, 400, "the request body was cut short");
      return std::nullopt;
    }
    return body;
  }

  void ipc(const std::string& command, const std::string& body, httplib::Response& res) {
    const Harness::Answering answering(harness_, command);
    auto args =
        body.empty() ? Result<json::Value>(json::Value::object()) : json::parse_strict(body);
    std::string frame;
    if (!args) {
      frame = R"({"err":"malformed JSON arguments"})";
    } else {
      frame = harness_.request(command, std::move(*args));
    }
    // The body takes the frame over (an answer can be the whole export), and goes out whole even
    // when the server is stopping after exit_app, which a content provider would cut short. The
    // library brotli-compresses "application/json" alone, at its slowest setting: the same type
    // with its charset is sent as it is.
    res.body = std::move(frame);
    res.set_header("Content-Type", "application/json; charset=utf-8");
    // The answer still goes out: stopping the server waits for the threads writing answers.
    if (harness_.exiting()) harness_.begin_exit();
  }

  void stream_events(httplib::Response& res) {
    auto queue = std::make_shared<EventQueue>();
    {
      std::lock_guard lock(mutex_);
      std::erase_if(queues_, [](const auto& weak) { return weak.expired(); });
      if (queues_.size() >= kMaxStreams) {
        res.status = 503;
        res.set_content("Too many event streams", "text/plain");
        return;
      }
      queues_.push_back(queue);
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider("text/event-stream", [this, queue](std::size_t,
                                                                        httplib::DataSink& sink) {
      std::unique_lock lock(queue->mutex);
      queue->ready.wait_for(lock, kStreamPoll, [&] { return !queue->pending.empty() || ending(); });
      if (queue->overflowed) return false;
      while (!queue->pending.empty()) {
        const std::string message = std::move(queue->pending.front());
        queue->pending.pop_front();
        if (!sink.write(message.data(), message.size())) return false;
      }
      if (ending()) {
        sink.done();
        return false;
      }
      return sink.is_writable();
    });
  }

  bool ending() const { return stopping_.load() || harness_.exiting(); }

  void broadcast(std::string_view name) {
    const std::string message = "event: " + std::string(name) + "\ndata: null\n\n";
    std::lock_guard lock(mutex_);
    std::erase_if(queues_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : queues_) {
      if (auto queue = weak.lock()) {
        std::lock_guard queue_lock(queue->mutex);
        if (queue->pending.size() >= kMaxQueuedEvents) {
          queue->pending.clear();
          queue->overflowed = true;
        } else {
          queue->pending.push_back(message);
        }
        queue->ready.notify_all();
      }
    }
  }

  Harness& harness_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string own_host_;
  std::string own_origin_;
  std::mutex mutex_;
  std::atomic<bool> stopping_{false};
  std::vector<std::weak_ptr<EventQueue>> queues_;  // guarded by mutex_
};

}  // namespace

Result<std::unique_ptr<HttpTransport>> start_http(Harness& harness, int port) {
  auto server = std::make_unique<HttpServer>(harness);
  if (auto bound = server->bind(port); !bound) return fail(bound.error());
  return std::unique_ptr<HttpTransport>(std::move(server));
}

}  // namespace quorlane::harness
