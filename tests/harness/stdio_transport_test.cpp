// The harness's standard input and output while a command of the program runs long: a sign-in
// that waits for the browser on the loopback port 8765.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness_process.hpp"
#include "support/test_support.hpp"

namespace quorlane::harness {
namespace {

// The sign-in waits this long for the browser before it gives up by itself. An end of the
// harness that came only after a good part of it has waited for the sign-in; one that comes
// sooner has not, however slow the machine.
constexpr std::chrono::seconds kWellBeforeTheSignInGivesUp{30};

// Asks for the addresses the program opened until one is there; false when none came in a time
// no start takes, even on a loaded machine.
bool wait_until_opened(HarnessProcess& harness) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    if (harness.answer("harness_opened") != R"({"ok":[]})") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The settings rows a sign-in writes, read from the file itself.
int stored_sign_in_rows(const std::filesystem::path& data_dir) {
  sqlite3* db = nullptr;
  int rows = -1;
  const auto path = (data_dir / "Quorlane" / "quorlane.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*) FROM app_settings WHERE key IN ('google_refresh_token', "
                       "'google_user_email', 'google_client_id') AND value <> ''",
                       -1, &stmt, nullptr);
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) rows = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return rows;
}

// Requests were answered one at a time: a sign-in waiting for the browser held every later
// request, and ending the harness meanwhile left it running until the sign-in timed out. The
// harness's own ends wait for the tasks taken, but abandon a sign-in that waits for the browser:
// it is answered first, stores nothing, and the harness ends without waiting out the sign-in's
// two minutes. exit_app ends the program as the user's quit does, and the sign-in with it.
TEST(StdioTransportTest, AWaitingSignInHoldsNothingBackAndEndsWithTheProgram) {
  const std::string abandoned =
      R"({"id":1,"err":"Đăng nhập Google đã bị hủy vì ứng dụng đang thoát"})";
  struct Case {
    const char* label;
    std::optional<const char*> exit_command;  // none: the end of input
    bool sign_in_answered_first;  // else it may come on either side of the exit's answer
  };
  const Case cases[] = {
      {"harness_exit", "harness_exit", true},
      {"end of input", std::nullopt, true},
      {"exit_app", "exit_app", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempDir dir;
    HarnessProcess harness(dir.path());
    // Sent without waiting for its answer: it comes when the sign-in ends.
    ASSERT_EQ(harness.send_only("google_start_auth"), 1);
    ASSERT_TRUE(wait_until_opened(harness));
    EXPECT_NE(harness.answer("get_settings").find(R"("language":"en")"), std::string::npos);
    std::vector<std::string> expected;
    if (c.exit_command) {
      const int exit_id = harness.send_only(*c.exit_command);
      expected.push_back(R"({"id":)" + std::to_string(exit_id) + R"(,"ok":null})");
    }
    const auto ending = std::chrono::steady_clock::now();
    harness.end_input();
    std::vector<std::string> lines = harness.lines_until_end();
    const std::optional<int> code = harness.wait_exit_within(kWellBeforeTheSignInGivesUp);
    EXPECT_LE(std::chrono::steady_clock::now() - ending, kWellBeforeTheSignInGivesUp);
    EXPECT_EQ(code, 0);
    if (c.sign_in_answered_first) {
      expected.insert(expected.begin(), abandoned);
      EXPECT_EQ(lines, expected);
    } else {
      ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), expected.front()), 1)
          << ::testing::PrintToString(lines);
      for (const auto& line : lines) {
        EXPECT_TRUE(line == expected.front() || line.starts_with(R"({"id":1,"err":)")) << line;
      }
    }
    EXPECT_EQ(stored_sign_in_rows(dir.path()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Quorlane" / "quorlane.sock"));
  }
}

}  // namespace
}  // namespace quorlane::harness
