// The cloud-drive backup end to end through quorlane-harness over HTTP, against a fake provider:
// the test acts as the browser (reads the consent address the program opened, then calls the
// loopback listener on 127.0.0.1:8765), backs up, restores and exits.
#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_provider.hpp"
#include "support/test_support.hpp"
#include "support/tied_spawn.hpp"

namespace quorlane::harness {
namespace {

using testing::FakeProvider;

// 2026-03-10 09:00:00 UTC.
constexpr std::int64_t kStart = 1773133200000;

// One harness process serving HTTP on a free port; ended (and waited for) by the destructor at
// the latest.
class HttpHarness {
 public:
  // `extra` are further options, such as "--restore-max-bytes" and its value.
  HttpHarness(const std::filesystem::path& data_dir, const std::string& provider_url,
              const std::vector<std::string>& extra = {}) {
    int out[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    std::vector<std::string> argv = {
        QUORLANE_HARNESS_PATH,  "--data-dir",     data_dir.string(), "--now-ms",
        std::to_string(kStart), "--provider-url", provider_url,      "--http",
        "127.0.0.1:0"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_ = testing::spawn_tied(argv, {STDIN_FILENO, out[1], STDERR_FILENO});
    ::close(out[1]);
    from_child_ = out[0];
    const std::string line = read_line();
    const std::string prefix = "listening http://127.0.0.1:";
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    if (line.starts_with(prefix)) port_ = std::stoi(line.substr(prefix.size()));
  }
  ~HttpHarness() {
    if (pid_ > 0) {
      (void)request("harness_exit");
      (void)wait_exit();
    }
    ::close(from_child_);
  }

  // The answer frame of `cmd`, {"ok":..} or {"err":..}.
  std::string request(const std::string& cmd, const std::string& args = "{}") {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(std::chrono::seconds(150));
    auto reply = client.Post("/ipc/" + cmd, args, "application/json");
    return reply ? reply->body : std::string("<no reply>");
  }

  // Ends the program through its shutdown flush and answers its exit status.
  int exit() {
    EXPECT_EQ(request("harness_exit"), R"({"ok":null})");
    return wait_exit();
  }

 private:
  int wait_exit() {
    int status = 0;
    ::waitpid(std::exchange(pid_, -1), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string read_line() {
    std::string line;
    char c = 0;
    for (;;) {
      pollfd fd{from_child_, POLLIN, 0};
      if (::poll(&fd, 1, 60'000) <= 0 || ::read(from_child_, &c, 1) != 1 || c == '\n') break;
      line.push_back(c);
    }
    return line;
  }

  pid_t pid_ = -1;
  int from_child_ = -1;
  int port_ = 0;
};

// The number of addresses the program has opened so far.
std::size_t opened_count(HttpHarness& harness) {
  return nlohmann::json::parse(harness.request("harness_opened")).at("ok").size();
}

// The address the program opens after the first `seen` ones, once it has opened it.
std::string wait_for_consent_address(HttpHarness& harness, std::size_t seen) {
  for (int attempt = 0; attempt < 3000; ++attempt) {
    const auto answer = nlohmann::json::parse(harness.request("harness_opened"));
    if (answer.at("ok").size() > seen) return answer.at("ok").at(seen).get<std::string>();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

// What the loopback listener answers to a browser asking for `target`.
std::pair<int, std::string> browser_get(const std::string& target) {
  httplib::Client client("127.0.0.1", 8765);
  auto reply = client.Get(target);
  return reply ? std::pair{reply->status, reply->body} : std::pair{0, std::string()};
}

// Signs in through the harness, with one forged callback refused on the way.
void sign_in(HttpHarness& harness, FakeProvider& provider) {
  const std::size_t seen = opened_count(harness);
  auto answer =
      std::async(std::launch::async, [&] { return harness.request("google_start_auth"); });
  const std::string url = wait_for_consent_address(harness, seen);
  const std::regex consent(
      std::regex_replace(provider.base_url(), std::regex(R"([.])"), R"(\.)") +
      R"(/o/oauth2/v2/auth\?client_id=harness-client-id\.apps\.example\.test)"
      R"(&redirect_uri=http://127\.0\.0\.1:8765/callback&response_type=code)"
      R"(&scope=https://www\.googleapis\.com/auth/drive\.appdata%20)"
      R"(https://www\.googleapis\.com/auth/drive\.file%20email%20profile)"
      R"(&code_challenge=[A-Za-z0-9_-]{43}&code_challenge_method=S256&access_type=offline)"
      R"(&prompt=consent&state=([A-Za-z0-9_-]{43}))");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(url, match, consent)) << url;
  const std::string state = match[1].str();

  EXPECT_EQ(browser_get("/favicon.ico").first, 404);
  EXPECT_EQ(browser_get("/callback?code=stolen&state=forged"),
            (std::pair<int, std::string>{400, "Google OAuth error: state_mismatch"}));
  const auto [status, page] = browser_get("/callback?code=4%2F0Ab&state=" + state);
  EXPECT_EQ(status, 200);
  EXPECT_NE(page.find("Đăng Nhập Google Thành Công!"), std::string::npos);
  EXPECT_EQ(answer.get(), R"({"ok":{"email":"ann@example.com","name":"Ann Example","picture":null,)"
                          R"("refresh_token":""}})");
  const auto exchanges = provider.requests_to("/token");
  ASSERT_FALSE(exchanges.empty());
  EXPECT_TRUE(exchanges.back().body.starts_with(
      "client_id=harness-client-id.apps.example.test&code=4%2F0Ab&code_verifier="))
      << exchanges.back().body;
}

std::string sample(const char* process, const char* title, std::int64_t at) {
  return std::string(R"({"type":"Sample","process_name":")") + process + R"(","window_title":")" +
         title + R"(","window_state":"normal","timestamp_ms":)" + std::to_string(at) +
         R"(,"monitor_count":1})";
}

TEST(CloudHarnessTest, SignInStoresTheAccount) {
  testing::TempDir dir;
  FakeProvider provider;
  HttpHarness harness(dir.path(), provider.base_url());
  EXPECT_EQ(harness.request("google_get_status"),
            R"({"ok":{"is_connected":false,"user_email":null,"user_name":null,)"
            R"("user_picture":null,"backup_schedule":"on_exit","last_backup_time":null,)"
            R"("client_id":null}})");
  sign_in(harness, provider);
  EXPECT_EQ(harness.request("google_get_status"),
            R"({"ok":{"is_connected":true,"user_email":"ann@example.com",)"
            R"("user_name":"Ann Example","user_picture":null,"backup_schedule":"on_exit",)"
            R"("last_backup_time":null,"client_id":"harness-client-id.apps.example.test"}})");
  // Signing in again at once finds the port free again.
  sign_in(harness, provider);
  // With no schedule saved the status shows "on_exit", and the exit backs up as it shows.
  EXPECT_EQ(harness.exit(), 0);
  EXPECT_EQ(provider.files().size(), 1U);
}

// harness_exit over HTTP ends the harness as over standard input: a sign-in still waiting for the
// browser is abandoned at once and answered first, and nothing of it is stored.
TEST(CloudHarnessTest, HarnessExitAbandonsASignInWaitingForTheBrowser) {
  testing::TempDir dir;
  FakeProvider provider;
  const std::string not_connected =
      R"({"ok":{"is_connected":false,"user_email":null,"user_name":null,)"
      R"("user_picture":null,"backup_schedule":"on_exit","last_backup_time":null,)"
      R"("client_id":null}})";
  {
    HttpHarness harness(dir.path(), provider.base_url());
    auto answer =
        std::async(std::launch::async, [&] { return harness.request("google_start_auth"); });
    ASSERT_FALSE(wait_for_consent_address(harness, 0).empty());
    EXPECT_EQ(harness.exit(), 0);
    EXPECT_EQ(answer.get(), R"({"err":"Đăng nhập Google đã bị hủy vì ứng dụng đang thoát"})");
  }
  HttpHarness again(dir.path(), provider.base_url());
  EXPECT_EQ(again.request("google_get_status"), not_connected);
  EXPECT_TRUE(provider.requests_to("/token").empty());
}

TEST(CloudHarnessTest, BackupsGoUpOnDemandAndAtExitAndComeBackOnAnotherMachine) {
  FakeProvider provider;
  {
    testing::TempDir dir;
    HttpHarness harness(dir.path(), provider.base_url());
    sign_in(harness, provider);
    EXPECT_EQ(harness.request("harness_event", sample("code", "a.cpp - Code", kStart)),
              R"({"ok":null})");
    EXPECT_EQ(harness.request("harness_event",
                              sample("firefox", "Docs - Mozilla Firefox", kStart + 120'000)),
              R"({"ok":null})");
    EXPECT_EQ(harness.request("google_backup_now"),
              R"({"ok":"quorlane_backup_20260310_090000.qlbak"})");
    EXPECT_EQ(harness.request("google_save_settings", R"({"backupSchedule":"on_exit"})"),
              R"({"ok":null})");
    EXPECT_EQ(harness.request("harness_set_now", R"({"nowMs":1773133500000})"), R"({"ok":null})");
    EXPECT_EQ(harness.exit(), 0);
  }
  const auto files = provider.files();
  ASSERT_EQ(files.size(), 2U);
  EXPECT_EQ(files[1].name, "quorlane_backup_20260310_090500.qlbak");
  // The exit backup holds the interval the flush closed.
  EXPECT_EQ(files[0].content.find("\"end_reason\": \"shutdown\""), std::string::npos);
  EXPECT_NE(files[1].content.find("\"end_reason\": \"shutdown\""), std::string::npos);

  testing::TempDir other;
  HttpHarness harness(other.path(), provider.base_url());
  sign_in(harness, provider);
  const std::string restored = harness.request("google_restore_latest");
  EXPECT_TRUE(restored.starts_with(
      R"({"ok":{"total_records":2,"imported_count":2,"skipped_duplicates":0,)"))
      << restored;
  const std::string again = harness.request("google_restore_latest");
  EXPECT_TRUE(
      again.starts_with(R"({"ok":{"total_records":2,"imported_count":0,"skipped_duplicates":2,)"))
      << again;
  EXPECT_EQ(harness.request("google_save_settings", R"({"backupSchedule":"off"})"),
            R"({"ok":null})");
  EXPECT_EQ(harness.exit(), 0);
  EXPECT_EQ(provider.files().size(), 2U);
}

// A restore whose download is far larger than the ceiling, or never ends, is refused at the
// ceiling with the reason, leaves no temporary file and imports nothing.
TEST(CloudHarnessTest, RestoreRefusesBodiesBeyondTheCeiling) {
  testing::TempDir dir;
  FakeProvider provider;
  HttpHarness harness(dir.path(), provider.base_url(), {"--restore-max-bytes", "65536"});
  sign_in(harness, provider);
  struct Case {
    const char* what;
    std::optional<std::uint64_t> bytes;
  };
  // The large body stands for a gigabyte: sixteen times the ceiling.
  const Case cases[] = {{"large", 1 << 20}, {"endless", std::nullopt}};
  for (const Case& c : cases) {
    provider.add_streamed_file(c.what, "quorlane_backup_x.qlbak", {c.bytes});
    EXPECT_EQ(
        harness.request("google_restore_latest"),
        R"({"err":"Không thể đọc nội dung file sao lưu: the reply is longer than 65536 bytes"})")
        << c.what;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".restore-")) << entry.path();
  }
  EXPECT_EQ(harness.request("get_recent_activities", R"({"limit":10})"), R"({"ok":[]})");
  EXPECT_EQ(harness.exit(), 0);
}

}  // namespace
}  // namespace quorlane::harness
