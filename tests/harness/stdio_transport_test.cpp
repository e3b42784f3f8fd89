// The harness's standard input and output while a command of the program runs long: a sign-in
// that waits for the browser on the loopback port 8765.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness_process.hpp"
#include "support/test_support.hpp"

namespace quorlane::harness {
namespace {

// Asks for the addresses the program opened until one is there; false when none came.
bool wait_until_opened(HarnessProcess& harness) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (harness.answer("harness_opened") != R"({"ok":[]})") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Requests were answered one at a time: a sign-in waiting for the browser held every later
// request, and ending the harness meanwhile left it running until the sign-in timed out.
TEST(StdioTransportTest, AWaitingSignInHoldsNothingBackAndEndsWithTheProgram) {
  struct Case {
    const char* exit_command;
    const char* exit_answer;
  };
  const Case cases[] = {
      {"harness_exit", R"({"ok":null})"},
      {"exit_app", R"({"ok":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit_command);
    testing::TempDir dir;
    HarnessProcess harness(dir.path());
    // Sent without waiting for its answer: it comes when the sign-in ends.
    ASSERT_EQ(harness.send_only("google_start_auth"), 1);
    ASSERT_TRUE(wait_until_opened(harness));
    EXPECT_NE(harness.answer("get_settings").find(R"("language":"en")"), std::string::npos);
    const std::string exit_id = std::to_string(harness.send_only(c.exit_command));
    // The abandoned sign-in may be answered, with an error, before or after the exit.
    std::vector<std::string> lines;
    for (std::string line = harness.next_line(); !line.empty(); line = harness.next_line()) {
      lines.push_back(line);
    }
    EXPECT_EQ(harness.wait_exit_within(std::chrono::seconds(10)), 0);
    const std::string exit_line = R"({"id":)" + exit_id + "," + std::string(c.exit_answer + 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), exit_line), 1)
        << ::testing::PrintToString(lines);
    for (const auto& line : lines) {
      EXPECT_TRUE(line == exit_line || line.starts_with(R"({"id":1,"err":)")) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Quorlane" / "quorlane.sock"));
  }
}

}  // namespace
}  // namespace quorlane::harness
