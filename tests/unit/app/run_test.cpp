/*
 * Checks what run does when start-up cannot open its database. The fixture wires a fixed clock and
 * fake known folders into a platform, runs against a fake shell and captures standard error. Each
 * test arranges the folders differently, then checks the exit code, the error text, whether a
 * startup_error.log matches that text, and that the shell got no context or state.
 */
#include "app/run.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_util.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "support/test_support.hpp"

namespace quorlane::app {
namespace {

namespace fs = std::filesystem;

class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    // platform_ only keeps pointers to these members, which live exactly as long as the fixture.
    platform_.clock = &clock_;
    platform_.folders = &folders_;
  }

  // Starts the program where the database file cannot be opened; answers the exit code and what
  // went to standard error.
  std::pair<int, std::string> run_failing() {
    ::testing::internal::CaptureStderr();
    const int code = run(shell_, platform_, cloud_);
    return {code, ::testing::internal::GetCapturedStderr()};
  }

  // A fresh temporary directory for each test; the folder fakes are pointed at it only where a
  // test sets them.
  testing::TempDir dir_;
  FixedClock clock_{1'773'144'000'000};
  platform::FakeKnownFolders folders_;
  platform::Platform platform_;
  shell::FakeShell shell_;
  google_drive::CloudConfig cloud_;
};

TEST_F(RunTest, UnopenableDatabaseIsReportedAndNothingStarts) {
  folders_.set_local(dir_.path());
  // A directory where the database file should be makes opening it fail while the Quorlane folder
  // exists, so the log can be written there.
  fs::create_directories(dir_.path() / "Quorlane" / "quorlane.db");
  const auto [code, stderr_text] = run_failing();
  // Even a failed start is expected to answer exit code 0.
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(stderr_text.starts_with("Failed to initialize database: ")) << stderr_text;
  EXPECT_TRUE(stderr_text.ends_with("\n"));
  const auto log = files::read_file(dir_.path() / "Quorlane" / "startup_error.log");
  ASSERT_TRUE(log);
  // The log holds the same message as standard error, without its final line break.
  EXPECT_EQ(*log + "\n", stderr_text);
  EXPECT_EQ(shell_.context(), nullptr);  // no window was built
  EXPECT_EQ(shell_.state<int>(), nullptr);

  // A second failed start replaces the log instead of adding to it.
  const auto second = run_failing();
  EXPECT_EQ(*files::read_file(dir_.path() / "Quorlane" / "startup_error.log") + "\n",
            second.second);
}

TEST_F(RunTest, WithoutAnyFolderOnlyStandardErrorIsWritten) {
  const auto [code, stderr_text] = run_failing();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(stderr_text,
            "Failed to initialize database: Could not determine local app data directory\n");
  // With neither a local nor a roaming folder set, nothing at all is created in the temporary
  // directory.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(RunTest, FolderThatCannotBeMadeGetsNoLog) {
  // A regular file named Quorlane blocks making a folder of that name; its unchanged content shows
  // no log was written over it.
  ASSERT_TRUE(files::write_file_atomic(dir_.path() / "Quorlane", "a file", 0600));
  folders_.set_roaming(dir_.path());
  const auto [code, stderr_text] = run_failing();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(stderr_text.starts_with("Failed to initialize database: ")) << stderr_text;
  EXPECT_EQ(*files::read_file(dir_.path() / "Quorlane"), "a file");
}

}  // namespace
}  // namespace quorlane::app
