#include "enterprise/enrollment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "support/fake_http_server.hpp"
#include "support/test_support.hpp"
#include "support/trickle_server.hpp"

namespace quorlane::enterprise {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class EnrollmentTest : public ::testing::Test {
 protected:
  ConfigPlaces places() const { return {std::nullopt, std::nullopt, dir_.path(), std::nullopt}; }
  fs::path config_path() const { return dir_.path() / "Quorlane" / "enterprise.json"; }

  // Registers against the fake server answering `status` and `body`.
  Result<EnrollmentResult> register_with(int status, const std::string& body,
                                         const std::optional<std::string>& org = std::nullopt) {
    server_.set_script([=](const testing::RecordedRequest&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, "application/json");
    });
    EnrollmentRequest request{server_.base_url() + "/", std::nullopt, std::nullopt, org, false};
    return enroll_enterprise(places(), request, "this-pc");
  }

  testing::TempDir dir_;
  testing::FakeHttpServer server_;
};

TEST_F(EnrollmentTest, GivenTokenNeedsNoServer) {
  EnrollmentRequest request{"http://127.0.0.1:1//", "  tok-abcdef  ", std::nullopt, std::nullopt,
                            true};
  auto result = enroll_enterprise(places(), request, "this-pc");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->token, "tok-abcdef");
  EXPECT_EQ(result->organization_name, "Enterprise Organization");
  EXPECT_EQ(result->path, config_path().string());
  EXPECT_EQ(read_file(config_path()),
            "{\n  \"server_url\": \"http://127.0.0.1:1\",\n  \"employee_token\": \"tok-abcdef\",\n"
            "  \"organization_name\": \"Enterprise Organization\",\n"
            "  \"sync_interval_seconds\": 300,\n  \"allow_pause\": true\n}");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(EnrollmentTest, RegistrationRequestForm) {
  auto result =
      register_with(200, R"({"success":true,"token":" issued ","organization_name":"Acme"})");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->token, "issued");
  EXPECT_EQ(result->organization_name, "Acme");
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/api/v1/enrollment/register");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_FALSE(requests[0].has_header("Authorization"));
  EXPECT_EQ(requests[0].body, std::string(R"({"client_version":")") + QUORLANE_VERSION +
                                  R"(","device_name":"this-pc","os_platform":"linux",)"
                                  R"("utc_offset_minutes":0})");
}

TEST_F(EnrollmentTest, ReplyRules) {
  const std::string address =
      "Failed to reach enrollment server " + server_.base_url() + "/api/v1/enrollment/register: ";
  const struct {
    int status;
    const char* body;
    std::optional<std::string> error;  // none: accepted
  } cases[] = {
      {200, R"({"success":true,"token":"t0k3n-x"})", std::nullopt},
      {200, R"({"success":true,"token":"  "})", "Enrollment rejected by server"},
      {200, R"({"success":"true","token":"t"})", "Enrollment rejected by server"},
      {200, R"({"success":false,"error":"seat limit","message":"m"})", "seat limit"},
      {200, R"({"success":false,"error":null,"message":"m"})", "Enrollment rejected by server"},
      {200, R"({"success":false,"message":""})", ""},
      {200, R"([1,2])", "Enrollment rejected by server"},
      {200, R"({"success":true,"token":"a\u000d\u000ab"})",
       "The employee token contains a control character"},
      {403, R"({"error":"secret detail"})", address + "status code 403"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_.path() / "Quorlane");
    auto result = register_with(c.status, c.body);
    if (!c.error) {
      EXPECT_TRUE(result) << c.body;
      continue;
    }
    ASSERT_FALSE(result) << c.body;
    EXPECT_EQ(result.error(), *c.error) << c.body;
    EXPECT_FALSE(fs::exists(config_path())) << c.body;
  }
}

TEST_F(EnrollmentTest, EmptyReplyIsNotJson) {
  auto result = register_with(204, "");
  ASSERT_FALSE(result);
  EXPECT_TRUE(
      result.error().starts_with("Invalid JSON response from server: Failed to read JSON: "))
      << result.error();
}

// Texts the reader would refuse are refused before anything is sent or written.
TEST_F(EnrollmentTest, TypedTextsTheFileCouldNotHoldAreRefusedBeforeAnyRequest) {
  const std::string server = server_.base_url();
  const std::string long_token(kMaxTokenBytes + 1, 't');
  const std::string long_org(kMaxFieldBytes + 1, 'o');
  const struct {
    EnrollmentRequest request;
    const char* error;
  } cases[] = {
      {{server,
        "abc\xFF\xFE"
        "def",
        {},
        {},
        false},
       "The employee token is not valid UTF-8"},
      {{server + "/\xC3", {}, {}, {}, false}, "The server address is not valid UTF-8"},
      {{server, {}, {}, "Org\xE2\x82", false}, "The organization name is not valid UTF-8"},
      {{server, {}, "pc\xFF", {}, false}, "The device name is not valid UTF-8"},
      {{server, long_token, {}, {}, false}, "The employee token is longer than 8192 bytes"},
      {{server, {}, {}, long_org, false}, "The organization name is longer than 65536 bytes"},
      {{server + "/" + long_org, {}, {}, {}, false},
       "The server address is longer than 65536 bytes"},
      {{server, {}, long_org, {}, false}, "The device name is longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    auto result = enroll_enterprise(places(), c.request, "this-pc");
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_FALSE(fs::exists(config_path()));
}

// A server's token or organisation too large for the file is refused, not saved for every upload
// to carry; the limits themselves still pass.
TEST_F(EnrollmentTest, ServerTextsOverTheLimitsAreRefused) {
  const std::string token(kMaxTokenBytes, 't');
  const std::string org(kMaxFieldBytes, 'o');
  const struct {
    std::string body;
    std::optional<std::string> error;
  } cases[] = {
      {R"({"success":true,"token":")" + token + R"(","organization_name":")" + org + "\"}",
       std::nullopt},
      {R"({"success":true,"token":")" + token + "x\"}",
       "The employee token is longer than 8192 bytes"},
      {R"({"success":true,"token":"t","organization_name":")" + org + "x\"}",
       "The organization name is longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_.path() / "Quorlane");
    auto result = register_with(200, c.body);
    if (!c.error) {
      ASSERT_TRUE(result) << result.error();
      EXPECT_EQ(load_enterprise_config(places())->employee_token, token);
      continue;
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), *c.error);
    EXPECT_FALSE(fs::exists(config_path()));
  }
}

// A 2xx reply whose body never arrives whole is a reading error of the reply, not a transport
// failure.
TEST_F(EnrollmentTest, AReplyBodyCutShortIsInvalidJson) {
  const std::string accepted = R"({"success":true,"token":"tok"})";
  server_.set_script([accepted](const testing::RecordedRequest&, httplib::Response& response) {
    response.status = 200;
    response.set_content_provider(
        accepted.size(), "application/json",
        [accepted](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          return offset == 0 && sink.write(accepted.data(), 10);
        });
  });
  EnrollmentRequest request{server_.base_url(), std::nullopt, std::nullopt, std::nullopt, false};
  auto result = enroll_enterprise(places(), request, "this-pc");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("Invalid JSON response from server: ")) << result.error();
  EXPECT_FALSE(result.error().starts_with("Invalid JSON response from server: Failed to read"))
      << result.error();
  EXPECT_FALSE(fs::exists(config_path()));
}

// A server that stays silent: answers after `silent_for`, or, with `body_first`, sends the status
// and the body's first byte at once and the rest in pieces, each after `silent_for`. Either way it
// stops waiting when `stop` is set, so that the test never waits on it.
testing::FakeHttpServer::Script silent_server(std::chrono::milliseconds silent_for, bool body_first,
                                              const std::shared_ptr<std::atomic<bool>>& stop) {
  return [=](const testing::RecordedRequest&, httplib::Response& response) {
    const auto wait = [stop, silent_for] {
      const auto until = std::chrono::steady_clock::now() + silent_for;
      while (!*stop && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    };
    const std::string body = R"({"success":true,"token":"tok"})";
    response.status = 200;
    if (!body_first) {
      wait();
      response.set_content(body, "application/json");
      return;
    }
    response.set_content_provider(
        body.size(), "application/json",
        [wait, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset > 0) wait();
          const std::size_t piece =
              std::min<std::size_t>(offset == 0 ? 1 : 10, body.size() - offset);
          return sink.write(body.data() + offset, piece);
        });
  };
}

// Enrolment passed a server that stayed silent for longer than its 20 s limit (curl's low-speed
// check averages over its period): going without data past the limit fails, before or during the
// reply, while a server that sends something within every limit is waited for.
TEST_F(EnrollmentTest, RegistrationFailsAfterItsLimitWithoutData) {
  using std::chrono::milliseconds;
  const RegistrationLimits limits{std::chrono::seconds(5), milliseconds(1500)};
  const struct {
    const char* label;
    milliseconds silent_for;
    bool body_first;
    const char* error;  // a prefix; none: enrolled
  } cases[] = {
      {"silent before the reply", milliseconds(30'000), false,
       "Failed to reach enrollment server "},
      {"silent within the body", milliseconds(30'000), true, "Invalid JSON response from server: "},
      {"pieces within the limit, longer than it in all", milliseconds(500), true, nullptr},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_.path() / "Quorlane");
    auto stop = std::make_shared<std::atomic<bool>>(false);
    server_.set_script(silent_server(c.silent_for, c.body_first, stop));
    EnrollmentRequest request{server_.base_url(), std::nullopt, std::nullopt, std::nullopt, false};
    auto result = enroll_enterprise(places(), request, "this-pc", limits);
    *stop = true;
    if (c.error == nullptr) {
      ASSERT_TRUE(result) << c.label << ": " << result.error();
      EXPECT_EQ(result->token, "tok");
      continue;
    }
    ASSERT_FALSE(result) << c.label;
    EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
    EXPECT_TRUE(result.error().ends_with("no data came from the server for 1500 ms"))
        << result.error();
    EXPECT_FALSE(fs::exists(config_path())) << c.label;
  }
}

// The same with the program's own limits: a server silent for 25 s fails after 20 s.
TEST_F(EnrollmentTest, AServerSilentFor25SecondsFailsAtTheRealLimit) {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  server_.set_script(silent_server(std::chrono::seconds(25), false, stop));
  EnrollmentRequest request{server_.base_url(), std::nullopt, std::nullopt, std::nullopt, false};
  auto result = enroll_enterprise(places(), request, "this-pc");
  *stop = true;
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "Failed to reach enrollment server " + server_.base_url() +
                "/api/v1/enrollment/register: no data came from the server for 20 s");
  EXPECT_FALSE(fs::exists(config_path()));
}

// `text` as the pieces of a trickle: its first `single` bytes one at a time, the rest at once,
// each piece `pause` after the one before; the first comes at once.
std::vector<testing::TricklePiece> trickled(const std::string& text, std::size_t single,
                                            std::chrono::milliseconds pause) {
  std::vector<testing::TricklePiece> pieces;
  pieces.reserve(single + 1);
  for (std::size_t i = 0; i < single; ++i) {
    pieces.push_back({i == 0 ? std::chrono::milliseconds(0) : pause, text.substr(i, 1)});
  }
  pieces.push_back({pause, text.substr(single)});
  return pieces;
}

// Enrolment cut a server that trickles: header bytes reset its 20 s silence limit only once a
// whole header line was in, so a byte every 5 s inside the status line failed at 20 s, and an
// overall 60 s limit cut a body trickled for longer. With the program's own limits, a server that
// sends a byte at least every 5 s is waited for however long it takes (here 90 s inside the status
// line and the headers, or in the body), while one that goes silent for 25 s fails. The cases run
// side by side, so the test takes about as long as the longest.
TEST_F(EnrollmentTest, AServerThatKeepsSendingIsWaitedForAndOneSilentFor25SecondsFails) {
  using std::chrono::seconds;
  const std::string body = R"({"success":true,"token":"tok"})";
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n";
  const auto then = [](std::vector<testing::TricklePiece> first,
                       const std::vector<testing::TricklePiece>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
  };
  const std::string address = "/api/v1/enrollment/register: ";
  const struct {
    const char* label;
    std::vector<testing::TricklePiece> reply;
    const char* error;  // the end of the error text; none: enrolled
  } cases[] = {
      // 18 pauses of 5 s: 16 inside the status line, 2 in the next header line.
      {"header bytes every 5 s for 90 s", trickled(head + body, 18, seconds(5)), nullptr},
      {"body bytes every 5 s for 90 s",
       then({{std::chrono::milliseconds(0), head}}, trickled(body, 18, seconds(5))), nullptr},
      {"silent for 25 s inside the status line",
       {{std::chrono::milliseconds(0), head.substr(0, 10)}, {seconds(25), head.substr(10) + body}},
       "no data came from the server for 20 s"},
      {"silent for 25 s inside the body",
       {{std::chrono::milliseconds(0), head + body.substr(0, 1)}, {seconds(25), body.substr(1)}},
       "no data came from the server for 20 s"},
  };
  std::vector<std::future<void>> runs;
  for (const auto& c : cases) {
    runs.push_back(std::async(std::launch::async, [&c, &address] {
      testing::TempDir dir;
      testing::TrickleServer server(c.reply);
      const ConfigPlaces places{std::nullopt, std::nullopt, dir.path(), std::nullopt};
      EnrollmentRequest request{server.base_url(), std::nullopt, std::nullopt, std::nullopt, false};
      auto result = enroll_enterprise(places, request, "this-pc");
      if (c.error == nullptr) {
        ASSERT_TRUE(result) << c.label << ": " << result.error();
        EXPECT_EQ(result->token, "tok") << c.label;
        return;
      }
      ASSERT_FALSE(result) << c.label;
      EXPECT_TRUE(result.error().ends_with(c.error)) << c.label << ": " << result.error();
      EXPECT_TRUE(result.error().starts_with("Failed to reach enrollment server " +
                                             server.base_url() + address) ||
                  result.error().starts_with("Invalid JSON response from server: "))
          << c.label << ": " << result.error();
      EXPECT_FALSE(fs::exists(dir.path() / "Quorlane" / "enterprise.json")) << c.label;
    }));
  }
  for (auto& run : runs) run.get();
}

TEST_F(EnrollmentTest, OrganisationChoice) {
  auto given =
      register_with(200, R"({"success":true,"token":"tok","organization_name":"Srv"})", " Mine ");
  ASSERT_TRUE(given);
  EXPECT_EQ(given->organization_name, "Mine");
  auto empty = register_with(200, R"({"success":true,"token":"tok","organization_name":""})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->organization_name, "");
}

TEST(MaskTokenTest, ShowsAtMostThreeBytesAtEachEnd) {
  const struct {
    const char* token;
    const char* masked;
  } cases[] = {
      {"", "******"},
      {"abcdef", "******"},
      {"abcdefg", "abc***efg"},
      {"abcdefghijklmnop", "abc***nop"},
      // Multi-byte characters are never cut: fewer bytes are shown instead.
      {"\xC3\xA9\xC3\xA9xyz\xC3\xA9\xC3\xA9", "\xC3\xA9***\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_token(c.token), c.masked) << c.token;
}

}  // namespace
}  // namespace quorlane::enterprise
