// The sign-in flow in-process: a scripted browser (the URL opener) answers the consent page by
// connecting to the loopback listener, and a fake provider on 127.0.0.1 answers the token and
// user-information requests.
#include "google_drive/sign_in.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>

#include "db/settings/settings.hpp"
#include "google_drive/pkce.hpp"
#include "platform/url_opener.hpp"
#include "support/fake_http_server.hpp"
#include "support/test_database.hpp"

namespace quorlane::google_drive {
namespace {

using testing::FakeHttpServer;
using testing::RecordedRequest;

// The value of query member `name` in `url`, as written.
std::string query_member(const std::string& url, const std::string& name) {
  // The name goes into the pattern unescaped, so it must hold no regex metacharacters; the value
  // is returned still percent-encoded, and an absent member gives an empty string.
  const std::regex pattern("[?&]" + name + "=([^&]*)");
  std::smatch match;
  return std::regex_search(url, match, pattern) ? match[1].str() : std::string();
}

// The user's browser: on open, it goes through consent at once and the provider redirects it to
// the loopback callback with `query` (its `{state}` replaced by the consent page's state).
class ScriptedBrowser final : public platform::UrlOpener {
 public:
  // The code stays percent-encoded; the exchange form checked in
  // ASuccessfulSignInStoresTheAccountAndTheClient expects these same bytes.
  std::string query = "code=4%2F0Ab%2Bc&state={state}";
  // The port the sign-in listener is expected on; it must be set before each sign-in, and the
  // opener connects to it.
  std::uint16_t port = 0;
  // Every address handed to the opener, in order, including ones whose connection then failed.
  std::vector<std::string> opened;

  // What the listener answered the browser.
  std::string page() {
    std::string out;
    char chunk[4096];
    ssize_t n = 0;
    while (fd_ >= 0 && (n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0) out.append(chunk, n);
    return out;
  }
  ~ScriptedBrowser() override {
    if (fd_ >= 0) ::close(fd_);
  }

 protected:
  // Replaces the first "{state}" (7 characters) with the state taken from the consent address,
  // connects to the loopback port and sends a bare GET of /callback. It does not wait for the
  // reply; page() reads that later. Fails with "no listener" when nothing accepts the connection.
  Result<void> open_impl(const std::string& url) override {
    opened.push_back(url);
    std::string q = query;
    if (const auto at = q.find("{state}"); at != std::string::npos) {
      q.replace(at, 7, query_member(url, "state"));
    }
    // Drops the connection of an earlier open, so one browser can serve several sign-ins.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      return fail("no listener");
    }
    const std::string request = "GET /callback?" + q + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    (void)::send(fd_, request.data(), request.size(), 0);
    return {};
  }

 private:
  int fd_ = -1;
};

// A loopback port that nothing listens on right now.
std::uint16_t free_port() {
  // Binding port 0 lets the system choose; a failed bind marks the test failed and returns 0.
  auto probe = LoopbackListener::bind(0);
  EXPECT_TRUE(probe.has_value());
  return probe ? probe->port() : 0;
}

// The scope in the default token reply; it holds both Drive scopes, so the scope check passes.
constexpr std::string_view kGrantedScope =
    "https://www.googleapis.com/auth/drive.appdata https://www.googleapis.com/auth/drive.file "
    "openid email profile";

class SignInTest : public ::testing::Test {
 protected:
  // The provider's script answers the token and user-information requests from the fixture's
  // fields, so a test changes replies by assigning those fields before signing in. During the
  // token request it also checks whether the browser port can be bound again.
  SignInTest() {
    browser_.port = free_port();
    cloud_ = CloudConfig{endpoints_at(provider_.base_url()), "builtin-id", "builtin-secret"};
    token_reply_ = R"({"access_token":"at","refresh_token":"rt","scope":")" +
                   std::string(kGrantedScope) + R"(","token_type":"Bearer"})";
    provider_.set_script([this](const RecordedRequest& req, httplib::Response& res) {
      if (req.method == "POST" && req.path == "/token") {
        // A successful bind here shows the listener had already released the port when the
        // exchange began.
        port_free_at_exchange_ = LoopbackListener::bind(browser_.port).has_value();
        res.status = token_status_;
        res.set_content(token_reply_, "application/json");
      } else if (req.method == "GET" && req.path == "/oauth2/v2/userinfo") {
        res.status = user_status_;
        res.set_content(user_reply_, "application/json");
      }
    });
  }

  Result<GoogleAuthResult> sign_in(const std::optional<std::string>& id = std::nullopt,
                                   const std::optional<std::string>& secret = std::nullopt) {
    // Real waiting, and an empty last member, so the wait is never abandoned early.
    const SignInContext context{&cloud_, &browser_, real_wait_clock(), browser_.port, {}};
    return google_sign_in(context, store_.db(), id, secret);
  }
  std::string setting(std::string_view key) {
    return db::get_setting(*store_.db().conn, key, "<none>");
  }
  // The request of the fake provider to `path`, or an empty one.
  RecordedRequest request_to(const std::string& path) {
    for (const auto& req : provider_.requests()) {
      if (req.path == path) return req;
    }
    return {};
  }

  testing::TestDatabase store_;
  FakeHttpServer provider_;
  ScriptedBrowser browser_;
  CloudConfig cloud_;
  // Atomic because the provider's script writes it on the server's thread while the test reads it.
  std::atomic<bool> port_free_at_exchange_ = false;
  int token_status_ = 200;
  std::string token_reply_;
  int user_status_ = 200;
  std::string user_reply_ = R"({"email":"ann@example.com","name":"Ann","picture":"https://p/a"})";
};

TEST_F(SignInTest, ConsentAddressIsExact) {
  // The client id's space becomes %20, as do the spaces between scopes, while the redirect address
  // stays unencoded; the parameter order is fixed, with state last.
  EXPECT_EQ(consent_url(endpoints_at("https://auth.example"), "12-ab.apps.x y", 8765, "CH", "ST"),
            "https://auth.example/o/oauth2/v2/auth?client_id=12-ab.apps.x%20y"
            "&redirect_uri=http://127.0.0.1:8765/callback&response_type=code"
            "&scope=https://www.googleapis.com/auth/drive.appdata%20"
            "https://www.googleapis.com/auth/drive.file%20email%20profile"
            "&code_challenge=CH&code_challenge_method=S256&access_type=offline&prompt=consent"
            "&state=ST");
}

TEST_F(SignInTest, ASuccessfulSignInStoresTheAccountAndTheClient) {
  const auto result = sign_in();
  ASSERT_TRUE(result.has_value()) << result.error();
  // The JSON form shows an empty refresh_token even though the result itself holds "rt".
  EXPECT_EQ(
      google_auth_result_json(*result),
      R"({"email":"ann@example.com","name":"Ann","picture":"https://p/a","refresh_token":""})");
  EXPECT_EQ(result->refresh_token, "rt");

  ASSERT_EQ(browser_.opened.size(), 1U);
  const std::string& url = browser_.opened[0];
  EXPECT_TRUE(url.starts_with(provider_.base_url() + "/o/oauth2/v2/auth?client_id=builtin-id&"));
  const std::string state = query_member(url, "state");
  const std::string challenge = query_member(url, "code_challenge");
  // 43 characters matches unpadded base64url text for 32 bytes.
  EXPECT_EQ(state.size(), 43U);
  EXPECT_EQ(challenge.size(), 43U);
  // page() returns only once the listener has closed the connection, so this also shows that the
  // callback was answered and the connection was closed.
  EXPECT_EQ(browser_.page().substr(0, 15), "HTTP/1.1 200 OK");

  const RecordedRequest token = request_to("/token");
  EXPECT_EQ(token.header("Content-Type"), "application/x-www-form-urlencoded");
  // The whole body must match in this order: the verifier is 43 base64url characters, the redirect
  // address is form-encoded here unlike in the consent address, and the secret comes last.
  const std::regex form(
      "client_id=builtin-id&code=4%2F0Ab%2Bc&code_verifier=([A-Za-z0-9_-]{43})"
      "&redirect_uri=http%3A%2F%2F127.0.0.1%3A" +
      std::to_string(browser_.port) +
      "%2Fcallback&grant_type=authorization_code&client_secret=builtin-secret");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(token.body, match, form)) << token.body;
  // The challenge in the consent address must derive from the verifier sent in the exchange, and
  // the verifier must differ from the state.
  EXPECT_EQ(code_challenge(match[1].str()), challenge);
  EXPECT_NE(match[1].str(), state);

  // The access token from the token reply is sent as the bearer credential.
  EXPECT_EQ(request_to("/oauth2/v2/userinfo").header("Authorization"), "Bearer at");
  EXPECT_EQ(setting("google_refresh_token"), "rt");
  EXPECT_EQ(setting("google_user_email"), "ann@example.com");
  EXPECT_EQ(setting("google_user_name"), "Ann");
  EXPECT_EQ(setting("google_user_picture"), "https://p/a");
  EXPECT_EQ(setting("google_client_id"), "builtin-id");
  EXPECT_EQ(setting("google_client_secret"), "builtin-secret");
}

// The listener stayed bound through the token exchange and the user-information request, so a
// retry in that time failed with the port message.
TEST_F(SignInTest, TheListenerIsClosedBeforeTheCodeIsExchanged) {
  ASSERT_TRUE(sign_in().has_value());
  // Set by the provider's script during the token request.
  EXPECT_TRUE(port_free_at_exchange_);
}

TEST_F(SignInTest, EachSignInDrawsFreshRandomValues) {
  ASSERT_TRUE(sign_in().has_value());
  browser_.port = free_port();
  ASSERT_TRUE(sign_in().has_value());
  ASSERT_EQ(browser_.opened.size(), 2U);
  EXPECT_NE(query_member(browser_.opened[0], "state"), query_member(browser_.opened[1], "state"));
  EXPECT_NE(query_member(browser_.opened[0], "code_challenge"),
            query_member(browser_.opened[1], "code_challenge"));
}

// An argument is used when it is not blank, and it is used untrimmed. A blank argument gives way
// to the stored value. An empty stored value gives way to the built-in one, and the built-in value
// is then stored. A stored secret of spaces is kept, but the built-in secret is sent.
TEST_F(SignInTest, CredentialsComeFromTheArgumentsThenTheStoreThenTheBuild) {
  struct Case {
    const char* what;
    std::optional<std::string> custom_id;
    std::optional<std::string> custom_secret;
    std::optional<std::string> stored_id;
    std::optional<std::string> stored_secret;
    std::string url_id;       // as written in the consent address
    std::string sent_secret;  // as form-encoded in the exchange
    std::string kept_id;
    std::string kept_secret;
  };
  const Case cases[] = {
      {"custom with spaces", " mine ", "s3", std::nullopt, std::nullopt, "%20mine%20", "s3",
       " mine ", "s3"},
      {"blank custom gives way to stored", "  ", "\t", "stored-id", "stored-secret", "stored-id",
       "stored-secret", "stored-id", "stored-secret"},
      {"stored blank secret is sent as built-in, kept as stored", std::nullopt, std::nullopt,
       "stored-id", "  ", "stored-id", "builtin-secret", "stored-id", "  "},
      {"empty stored values give way to the build", std::nullopt, std::nullopt, "", "",
       "builtin-id", "builtin-secret", "builtin-id", "builtin-secret"},
  };
  for (const auto& c : cases) {
    // Each case has its own store, browser and port but shares the provider, so `before` marks
    // where this case's requests begin; the first of them is the exchange.
    testing::TestDatabase store;
    if (c.stored_id) {
      ASSERT_TRUE(db::set_setting(*store.db().conn, "google_client_id", *c.stored_id));
    }
    if (c.stored_secret) {
      ASSERT_TRUE(db::set_setting(*store.db().conn, "google_client_secret", *c.stored_secret));
    }
    ScriptedBrowser browser;
    browser.port = free_port();
    const SignInContext context{&cloud_, &browser, real_wait_clock(), browser.port, {}};
    const std::size_t before = provider_.requests().size();
    const auto result = google_sign_in(context, store.db(), c.custom_id, c.custom_secret);
    ASSERT_TRUE(result.has_value()) << c.what << ": " << result.error();
    EXPECT_EQ(query_member(browser.opened.at(0), "client_id"), c.url_id) << c.what;
    const auto requests = provider_.requests();
    ASSERT_GT(requests.size(), before);
    EXPECT_TRUE(requests[before].body.ends_with("&client_secret=" + c.sent_secret)) << c.what;
    EXPECT_EQ(db::get_setting(*store.db().conn, "google_client_id", "?"), c.kept_id) << c.what;
    EXPECT_EQ(db::get_setting(*store.db().conn, "google_client_secret", "?"), c.kept_secret)
        << c.what;
  }
}

TEST_F(SignInTest, FailuresAfterTheCallbackStoreNothing) {
  struct Case {
    const char* what;
    int token_status;
    std::string token_reply;
    int user_status;
    std::string user_reply;
    // The "…" suffix turns the check into a prefix match that also requires text after the prefix.
    std::string error;  // exact, or a prefix when it ends with "…"
  };
  const std::string drive = std::string(kGrantedScope);
  // One case for each way a sign-in can fail after the callback. The last two token replies carry
  // no scope, so an absent scope gets past the Drive check; the scope case's message lists the
  // granted scopes.
  const Case cases[] = {
      {"token refused", 400, R"({"error":"invalid_grant"})", 200, "{}",
       R"(Lỗi xác thực với Google OAuth2 (HTTP 400): {"error":"invalid_grant"})"},
      {"token not json", 200, "<html>", 200, "{}", "Lỗi giải mã token từ Google: …"},
      {"token without access token", 200, R"({"refresh_token":"r"})", 200, "{}",
       "Lỗi giải mã token từ Google: missing field `access_token`"},
      {"scope without drive", 200,
       R"({"access_token":"a","refresh_token":"r","scope":"email profile"})", 200, "{}",
       "Tài khoản Google chưa cấp quyền Google Drive (các quyền đã cấp: email profile). Vui lòng "
       "kiểm tra lại Scopes trong Google Cloud Console và đảm bảo đã tích chọn cấp quyền Drive "
       "khi đăng nhập."},
      {"no refresh token", 200, R"({"access_token":"a","scope":")" + drive + R"("})", 200, "{}",
       "Google không trả về refresh_token (Vui lòng hủy liên kết và đăng nhập lại)"},
      {"user info refused", 200, R"({"access_token":"a","refresh_token":"r"})", 401, "{}",
       "Không thể lấy thông tin người dùng Google: …"},
      {"user info unreadable", 200, R"({"access_token":"a","refresh_token":"r"})", 200,
       R"({"email":1})", "Lỗi giải mã thông tin userinfo: …"},
  };
  for (const auto& c : cases) {
    testing::TestDatabase store;
    token_status_ = c.token_status;
    token_reply_ = c.token_reply;
    user_status_ = c.user_status;
    user_reply_ = c.user_reply;
    browser_.port = free_port();
    const SignInContext context{&cloud_, &browser_, real_wait_clock(), browser_.port, {}};
    const auto result = google_sign_in(context, store.db(), std::nullopt, std::nullopt);
    ASSERT_FALSE(result.has_value()) << c.what;
    if (c.error.ends_with("…")) {
      // The length of "…" is taken from the string because the character is several bytes in
      // UTF-8.
      const std::string prefix = c.error.substr(0, c.error.size() - std::string("…").size());
      EXPECT_TRUE(result.error().starts_with(prefix)) << c.what << ": " << result.error();
      EXPECT_GT(result.error().size(), prefix.size()) << c.what;
    } else {
      EXPECT_EQ(result.error(), c.error) << c.what;
    }
    // No failing case may leave a refresh token in the store.
    EXPECT_EQ(db::get_setting(*store.db().conn, "google_refresh_token", "<none>"), "<none>")
        << c.what;
  }
}

// A reply without email or name gets defaults that are also stored. A missing picture shows as
// null in the result, while the stored picture is left as it was. The token reply here has no
// scope, and the sign-in still succeeds.
TEST_F(SignInTest, MissingAccountDetailsGetDefaultsAndKeepTheOldPicture) {
  ASSERT_TRUE(db::set_setting(*store_.db().conn, "google_user_picture", "old"));
  user_reply_ = R"({"id":"1"})";
  token_reply_ = R"({"access_token":"at","refresh_token":"rt"})";
  const auto result = sign_in();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(
      google_auth_result_json(*result),
      R"({"email":"unknown@gmail.com","name":"Google User","picture":null,"refresh_token":""})");
  EXPECT_EQ(setting("google_user_email"), "unknown@gmail.com");
  EXPECT_EQ(setting("google_user_name"), "Google User");
  EXPECT_EQ(setting("google_user_picture"), "old");
}

TEST_F(SignInTest, ProviderOutOfReachAndPortInUse) {
  {
    // The server exists only inside this block, so its address has nothing behind it when signing
    // in.
    FakeHttpServer gone;
    cloud_.endpoints = endpoints_at(gone.base_url());
  }
  const auto unreachable = sign_in();
  ASSERT_FALSE(unreachable.has_value());
  EXPECT_TRUE(unreachable.error().starts_with("Lỗi kết nối mạng đến Google OAuth2: "))
      << unreachable.error();

  // The holder keeps the port bound, so the sign-in must fail before the browser is opened, with
  // the port number and the system message in its error.
  auto holder = LoopbackListener::bind(0);
  ASSERT_TRUE(holder.has_value());
  browser_.port = holder->port();
  // Cleared so that the emptiness check below covers only the busy attempt.
  browser_.opened.clear();
  const auto busy = sign_in();
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error(), "Không thể mở cổng " + std::to_string(holder->port()) +
                              " để nhận phản hồi từ Google: Address already in use");
  EXPECT_TRUE(browser_.opened.empty());
}

TEST_F(SignInTest, ABrowserThatCannotBeOpenedStillLetsTheUserFinish) {
  // The opener refuses the address (it reports an error) yet its request arrives, as when the
  // user copies the address by hand.
  class FailingBrowser final : public platform::UrlOpener {
   public:
    explicit FailingBrowser(ScriptedBrowser& inner) : inner_(inner) {}

   protected:
    // The inner browser still delivers the callback, and then a failure is reported; the sign-in
    // must succeed anyway, so a failed open is not fatal.
    Result<void> open_impl(const std::string& url) override {
      (void)inner_.open(url);
      return fail("no browser");
    }

   private:
    ScriptedBrowser& inner_;
  };
  FailingBrowser failing(browser_);
  const SignInContext context{&cloud_, &failing, real_wait_clock(), browser_.port, {}};
  const auto result = google_sign_in(context, store_.db(), std::nullopt, std::nullopt);
  EXPECT_TRUE(result.has_value()) << result.error();
}

// The program ends while the browser has not answered: the wait gives up at once, and nothing
// reaches the provider or the store.
TEST_F(SignInTest, AWaitAbandonedBeforeTheBrowserAnswersStoresNothing) {
  // Never connects to the listener, so only the abandonment check can end the wait.
  class SilentBrowser final : public platform::UrlOpener {
   public:
    std::atomic<bool> opened{false};

   protected:
    Result<void> open_impl(const std::string&) override {
      opened.store(true);
      return {};
    }
  };
  SilentBrowser silent;
  // The last member is the abandonment check; it turns true as soon as the opener has been called.
  const SignInContext context{&cloud_, &silent, real_wait_clock(), browser_.port,
                              [&silent] { return silent.opened.load(); }};
  const auto result = google_sign_in(context, store_.db(), std::nullopt, std::nullopt);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), kAbandonedSignIn);
  // Not even the token exchange was attempted.
  EXPECT_TRUE(provider_.requests().empty());
  EXPECT_EQ(setting("google_refresh_token"), "<none>");
  EXPECT_EQ(setting("google_client_id"), "<none>");
}

}  // namespace
}  // namespace quorlane::google_drive
