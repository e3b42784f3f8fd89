// The HTTP client against scripted servers on 127.0.0.1: how replies become results, the body
// cap, the protocol and redirect rules, and that TLS peers are verified.
#include "common/http_client.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "support/fake_http_server.hpp"
#include "support/sanitizer_slowdown.hpp"
#include "support/test_support.hpp"

namespace quorlane::http {
namespace {

using testing::FakeHttpServer;
using testing::RecordedRequest;

// Request timeout for the tests that must give up on a silent or stalled server: 300 ms multiplied
// by testing::kSanitizerSlowdown. It stays well under the 10 second default set by get().
constexpr std::chrono::milliseconds kShort{300 * testing::kSanitizerSlowdown};

// Holds a server thread until the test lets it go (at the latest when the gate is destroyed).
class Gate {
 public:
  // open() is harmless to repeat: it only sets the flag and notifies again. So a test that already
  // opened the gate loses nothing when the destructor opens it once more.
  ~Gate() { open(); }
  void wait() {
    std::unique_lock lock(mutex_);
    // The predicate form checks opened_ again after every wakeup, so a spurious wakeup does not
    // release the thread. If open() ran before wait(), the thread passes straight through.
    opened_cv_.wait(lock, [&] { return opened_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    // The flag is set under the mutex, so a waiter cannot see it false and then miss the
    // notification that follows.
    opened_ = true;
    opened_cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_cv_;
  bool opened_ = false;
};

// Sets only the URL and a 10 second timeout; every other field keeps the Request default, and the
// tests below override just what they exercise.
Request get(const std::string& url) {
  Request request;
  request.url = url;
  request.timeout = std::chrono::seconds(10);
  return request;
}

// Every reply below 400 becomes a response with its status and body, including 304 and 399 without
// a Location header. From 400 up the result is a kStatus error that still carries the status and
// the body.
TEST(HttpClientTest, StatusesBecomeResponsesOrStatusErrors) {
  struct Case {
    int status;
    std::string body;
    bool ok;
  };
  const Case cases[] = {
      {200, "hello", true}, {204, "", true},      {304, "", true},
      {399, "odd", true},   {400, "bad", false},  {401, R"({"error":1})", false},
      {404, "", false},     {503, "busy", false},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh server. The handler captures c by reference, which is valid because
    // the server lives only inside this loop body.
    FakeHttpServer server([&](const RecordedRequest&, httplib::Response& res) {
      res.status = c.status;
      // Empty bodies skip set_content, so those replies carry no content; the expected body is "".
      if (!c.body.empty()) res.set_content(c.body, "text/plain");
    });
    const auto result = send(get(server.base_url() + "/x"));
    ASSERT_EQ(result.has_value(), c.ok) << c.status;
    if (c.ok) {
      EXPECT_EQ(result->status, c.status);
      EXPECT_EQ(result->body, c.body);
    } else {
      EXPECT_EQ(result.error().kind, ErrorKind::kStatus);
      EXPECT_EQ(result.error().status, c.status);
      EXPECT_EQ(result.error().body, c.body);
    }
  }
}

// A 3 MiB body must reach the server intact, with the caller's headers and the already-encoded
// query untouched, and without an Expect header (no 100-continue round trip).
TEST(HttpClientTest, PostSendsHeadersAndBodyAtOnceWithoutExpect) {
  FakeHttpServer server([](const RecordedRequest&, httplib::Response& res) { res.status = 201; });
  Request request = get(server.base_url() + "/upload?kind=a%20b");
  request.method = "POST";
  request.headers = {{"Authorization", "Bearer tok"}, {"Content-Type", "application/json"}};
  request.body = std::string(std::size_t{3} * 1024 * 1024, 'x');
  const auto result = send(request);
  ASSERT_TRUE(result.has_value()) << result.error().description;
  EXPECT_EQ(result->status, 201);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/upload?kind=a%20b");
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_FALSE(seen[0].has_header("Expect"));
  // Compares with == instead of EXPECT_EQ, so a mismatch prints only the received size rather than
  // two 3 MiB strings.
  EXPECT_TRUE(seen[0].body == request.body) << seen[0].body.size();
}

TEST(HttpClientTest, BodiesAreCappedUnlessTheRequestLiftsTheCap) {
  const std::string big(kDefaultMaxBodyBytes + 1, 'b');
  const std::string at_cap(kDefaultMaxBodyBytes, 'c');
  // status and body are read by reference on every request, so the test changes the reply between
  // sends without restarting the server.
  int status = 200;
  const std::string* body = &big;
  FakeHttpServer server([&](const RecordedRequest&, httplib::Response& res) {
    res.status = status;
    res.set_content(*body, "application/octet-stream");
  });

  // big is one byte over the cap, so the send fails as kBodyUnreadable but still reports the 200
  // status it received.
  auto capped = send(get(server.base_url() + "/big"));
  ASSERT_FALSE(capped.has_value());
  EXPECT_EQ(capped.error().kind, ErrorKind::kBodyUnreadable);
  EXPECT_EQ(capped.error().status, 200);
  EXPECT_EQ(capped.error().description, "the reply is longer than 10485760 bytes");

  Request lifted = get(server.base_url() + "/big");
  // Clearing max_body_bytes removes the cap, and the same 10485761-byte reply is read whole.
  lifted.max_body_bytes = std::nullopt;
  auto whole = send(lifted);
  ASSERT_TRUE(whole.has_value()) << whole.error().description;
  EXPECT_EQ(whole->body.size(), big.size());

  body = &at_cap;
  // A body of exactly kDefaultMaxBodyBytes is accepted, so the cap is inclusive.
  auto exact = send(get(server.base_url() + "/exact"));
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->body.size(), at_cap.size());

  // An error reply too long to read still carries its status, with an empty body.
  status = 500;
  body = &big;
  auto error = send(get(server.base_url() + "/big"));
  ASSERT_FALSE(error.has_value());
  // For an error status the kind stays kStatus rather than kBodyUnreadable.
  EXPECT_EQ(error.error().kind, ErrorKind::kStatus);
  EXPECT_EQ(error.error().status, 500);
  EXPECT_EQ(error.error().body, "");
}

TEST(HttpClientTest, NoResponseIsToldApartFromABodyCutShort) {
  // Nothing listens on a port just released.
  int closed_port = 0;
  {
    // The server is destroyed when the block ends, freeing its port. Connecting there is refused,
    // which gives kNoResponse with a non-empty description.
    FakeHttpServer gone;
    closed_port = gone.port();
  }
  auto refused = send(get("http://127.0.0.1:" + std::to_string(closed_port) + "/"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::kNoResponse);
  EXPECT_FALSE(refused.error().description.empty());

  // The server never answers within the request's limit.
  Gate silent;
  FakeHttpServer stalled([&](const RecordedRequest&, httplib::Response& res) {
    // The handler blocks until silent.open(), so the client's kShort timeout fires first. Opening
    // right after send lets the handler return and the server shut down.
    silent.wait();
    res.status = 200;
  });
  Request request = get(stalled.base_url() + "/slow");
  request.timeout = kShort;
  auto timed_out = send(request);
  silent.open();
  ASSERT_FALSE(timed_out.has_value());
  EXPECT_EQ(timed_out.error().kind, ErrorKind::kNoResponse);

  // The headers and half the body arrive, then nothing more.
  Gate rest;
  FakeHttpServer half([&](const RecordedRequest&, httplib::Response& res) {
    res.status = 200;
    // The provider announces 10 bytes but writes only 5 at offset 0. On the next call it blocks
    // until rest opens and then returns false. The client therefore has headers and half a body
    // when its timeout hits, which gives kBodyUnreadable with status 200 rather than kNoResponse.
    res.set_content_provider(10, "text/plain",
                             [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset == 0) return sink.write("12345", 5);
                               rest.wait();
                               return false;
                             });
  });
  Request partial = get(half.base_url() + "/half");
  partial.timeout = kShort;
  auto cut = send(partial);
  rest.open();
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().kind, ErrorKind::kBodyUnreadable);
  EXPECT_EQ(cut.error().status, 200);
}

TEST(HttpClientTest, OnlyHttpAndHttpsAreRequestedOrFollowed) {
  // Each literal is copied into a std::string. Every non-HTTP scheme fails as kNoResponse.
  for (const std::string url :
       {"ftp://127.0.0.1/x", "file:///etc/hostname", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
    auto result = send(get(url));
    ASSERT_FALSE(result.has_value()) << url;
    EXPECT_EQ(result.error().kind, ErrorKind::kNoResponse) << url;
  }
  FakeHttpServer server([](const RecordedRequest&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "file:///etc/hostname");
  });
  // A 302 whose Location is a file: URL is not followed, and the whole send fails as kNoResponse
  // instead of returning the 302.
  auto redirected = send(get(server.base_url() + "/"));
  ASSERT_FALSE(redirected.has_value());
  EXPECT_EQ(redirected.error().kind, ErrorKind::kNoResponse);
}

TEST(HttpClientTest, AuthorizationStaysWithItsOwnHostOnRedirects) {
  FakeHttpServer other([](const RecordedRequest&, httplib::Response& res) {
    res.status = 200;
    res.set_content("other", "text/plain");
  });
  // origin's handler captures other by reference; other is declared first, so it outlives origin.
  FakeHttpServer origin([&](const RecordedRequest& req, httplib::Response& res) {
    res.status = 302;
    if (req.path == "/same") res.set_header("Location", "/final");
    if (req.path == "/port") res.set_header("Location", other.base_url() + "/final");
    if (req.path == "/name") {
      res.set_header("Location", "http://localhost:" + std::to_string(other.port()) + "/final");
    }
    if (req.path == "/final") {
      res.status = 200;
      res.set_content("origin", "text/plain");
    }
  });
  struct Case {
    std::string path;
    // The server expected to receive the final request; the test checks the last request that
    // server recorded.
    const FakeHttpServer* lands_on;
    bool keeps_authorization;
  };
  const Case cases[] = {
      {"/same", &origin, true},
      {"/port", &other, false},
      {"/name", &other, false},
  };
  for (const auto& c : cases) {
    Request request = get(origin.base_url() + c.path);
    request.headers = {{"Authorization", "Bearer secret"}, {"X-Other", "kept"}};
    auto result = send(request);
    ASSERT_TRUE(result.has_value()) << c.path << ": " << result.error().description;
    const auto seen = c.lands_on->requests();
    ASSERT_FALSE(seen.empty()) << c.path;
    EXPECT_EQ(seen.back().path, "/final");
    EXPECT_EQ(seen.back().header("X-Other"), "kept") << c.path;
    EXPECT_EQ(seen.back().has_header("Authorization"), c.keeps_authorization) << c.path;
  }
}

// Each /n redirects to /n+1. The first request plus five followed redirects gives six recorded
// requests; the sixth 302 is not followed and the send fails as kNoResponse.
TEST(HttpClientTest, RedirectsAreFollowedAtMostFiveTimes) {
  FakeHttpServer server([](const RecordedRequest& req, httplib::Response& res) {
    const int step = std::stoi(req.path.substr(1));
    res.status = 302;
    res.set_header("Location", "/" + std::to_string(step + 1));
  });
  auto result = send(get(server.base_url() + "/0"));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::kNoResponse);
  EXPECT_EQ(server.requests().size(), 6U);
}

// A self-signed certificate for 127.0.0.1, written as PEM files into `dir`.
void write_self_signed(const std::filesystem::path& dir) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_sign(cert, key, EVP_sha256());
  FILE* cert_file = std::fopen((dir / "cert.pem").c_str(), "w");
  PEM_write_X509(cert_file, cert);
  std::fclose(cert_file);
  FILE* key_file = std::fopen((dir / "key.pem").c_str(), "w");
  PEM_write_PrivateKey(key_file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(key_file);
  X509_free(cert);
  EVP_PKEY_free(key);
}

TEST(HttpClientTest, AnUntrustedCertificateIsRefused) {
  testing::TempDir dir;
  write_self_signed(dir.path());
  // is_valid() is false if the certificate or key files could not be loaded, which stops the test
  // before anything else runs.
  httplib::SSLServer server((dir.path() / "cert.pem").c_str(), (dir.path() / "key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  bool reached = false;
  server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
    reached = true;
    res.set_content("secret", "text/plain");
  });
  // Binding first fixes the port before the listening thread starts, so the URL can be built at
  // once.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  auto result = send(get("https://127.0.0.1:" + std::to_string(port) + "/"));
  while (!server.is_running()) std::this_thread::yield();
  server.stop();
  thread.join();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::kNoResponse);
  // reached staying false shows the handler never ran, so no request got past the refused
  // certificate.
  EXPECT_FALSE(reached);
}

// form_encode writes a space as + and percent-encodes '/', '+', '~', '!' and every non-ASCII byte
// in uppercase hex, keeping '*', '-', '.' and '_'. percent_encode writes a space as %20 and keeps
// '~', so "../x" becomes "..%2Fx". An empty list encodes to "".
TEST(HttpClientTest, FormAndPercentEncoding) {
  EXPECT_EQ(form_encode({{"client_id", "a b"}, {"code", "4/0Ab+c"}, {"x", "*-._~!é"}}),
            "client_id=a+b&code=4%2F0Ab%2Bc&x=*-._%7E%21%C3%A9");
  EXPECT_EQ(form_encode({}), "");
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"123-abc.apps.example.com", "123-abc.apps.example.com"},
      {"1AbC_-x~", "1AbC_-x~"},
      {"a/b?c&d=e f", "a%2Fb%3Fc%26d%3De%20f"},
      {"../x", "..%2Fx"},
      {"ü", "%C3%BC"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_encode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quorlane::http
