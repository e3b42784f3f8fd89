#include "shell/download_folder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/file_util.hpp"
#include "platform/fakes/fake_url_opener.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "support/call_moments.hpp"
#include "support/test_support.hpp"

namespace quorlane::shell {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnv;

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DownloadFolderTest, UserDirsEntryIsReadAsXdgUserDirReadsIt) {
  struct Case {
    const char* text;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", fs::path("/home/u/Downloads")},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Tải về\"\n",
       fs::path("/home/u/Tải về")},
      {"XDG_DOWNLOAD_DIR=\"/srv/dl\"", fs::path("/srv/dl")},
      {"  XDG_DOWNLOAD_DIR = \"$HOME/a \\\"b\\\"\"\n", fs::path("/home/u/a \"b\"")},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", fs::path("/home/u")},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", fs::path("/home/u")},
      {"XDG_DOWNLOAD_DIR=\"$HOME/one\"\nXDG_DOWNLOAD_DIR=\"$HOME/two\"\n", fs::path("/home/u/two")},
      // Relative, malformed or missing entries count as no entry.
      {"XDG_DOWNLOAD_DIR=\"Downloads\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/unterminated\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=$HOME/Downloads\n", std::nullopt},
      {"#XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIRECTORY=\"$HOME/x\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(download_dir_from_user_dirs(c.text, "/home/u"), c.expected) << c.text;
  }
}

TEST(DownloadFolderTest, FolderComesFromUserDirsUnderTheConfigHomeElseHomeDownloads) {
  testing::TempDir dir;
  const fs::path home = dir.path() / "home";
  const fs::path config = dir.path() / "config";
  write_text(config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Tải xuống\"\n");
  write_text(home / ".config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/elsewhere\"\n");
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> config_home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {home.string(), config.string(), home / "Tải xuống"},
      {home.string(), std::nullopt, fs::path("/elsewhere")},
      {home.string(), "relative/config", fs::path("/elsewhere")},
      {home.string(), (dir.path() / "empty").string(), home / "Downloads"},
      {std::nullopt, config.string(), std::nullopt},
      {"relative/home", config.string(), std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnv home_env("HOME", c.home);
    ScopedEnv config_env("XDG_CONFIG_HOME", c.config_home);
    const auto folder = user_download_folder();
    ASSERT_EQ(folder.has_value(), c.expected.has_value()) << c.home.value_or("(unset)");
    if (folder) {
      EXPECT_EQ(*folder, *c.expected);
    } else {
      EXPECT_EQ(folder.error(), "Cannot find the Downloads folder: HOME is not set");
    }
  }
}

// The page's notice of a saved file offers to show the folder: only the Downloads folder, and only
// when it exists; anything else is an error the page shows, and nothing is started.
TEST(DownloadFolderTest, ThePageOpensTheDownloadsFolderAndNothingElse) {
  testing::TempDir dir;
  const fs::path home = dir.path() / "home";
  const fs::path config = dir.path() / "config";
  fs::create_directories(home / "Downloads");
  write_text(config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Tải về\"\n");
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> config_home;
    std::string frame;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {home.string(), std::nullopt, R"({"ok":null})", {(home / "Downloads").string()}},
      {home.string(),
       config.string(),
       R"({"err":"Not a folder: )" + (home / "Tải về").string() + R"("})",
       {}},
      {std::nullopt,
       std::nullopt,
       R"({"err":"Cannot find the Downloads folder: HOME is not set"})",
       {}},
  };
  for (const auto& c : cases) {
    ScopedEnv home_env("HOME", c.home);
    ScopedEnv config_env("XDG_CONFIG_HOME", c.config_home);
    FakeShell shell;
    platform::FakeUrlOpener opener;
    shell.set_url_opener(&opener);
    const CallId id = shell.call("open_download_folder", json::Value::object());
    shell.drain();
    EXPECT_EQ(frame_answer(*shell.answer_of(id)), c.frame);
    EXPECT_EQ(opener.opened(), c.opened);
  }
}

TEST(DownloadFolderTest, SavedFilesAreNewAndStayInsideTheFolder) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / "missing" / "Downloads";
  const fs::path outside = dir.path() / "outside.csv";
  struct Case {
    const char* suggested;
    const char* expected_name;
  };
  // In order: each save leaves its file behind for the next ones.
  const Case cases[] = {
      {"report.csv", "report.csv"},
      {"report.csv", "report (1).csv"},
      {"../report.csv", "report (2).csv"},
      {"../outside.csv", "outside.csv"},
      {"", "download"},
      {"/", "download (1)"},
      {".hidden", "hidden"},
  };
  for (const auto& c : cases) {
    const auto path = save_download_file(folder, c.suggested, c.expected_name);
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_EQ(*path, folder / c.expected_name) << c.suggested;
    EXPECT_TRUE(fs::is_regular_file(*path));
    EXPECT_EQ(read_text(*path), c.expected_name);
  }
  EXPECT_FALSE(fs::exists(outside));
}

TEST(DownloadFolderTest, NothingInTheFolderIsReplacedOrFollowed) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / "Downloads";
  const fs::path target = dir.path() / "target.csv";
  write_text(folder / "data.csv", "kept");
  write_text(folder / "data (1).csv", "kept too");
  fs::create_directory(folder / "data (2).csv");
  // A link, even a dangling one, takes its name: writing through it would leave the folder.
  fs::create_symlink(target, folder / "data (3).csv");
  const auto path = save_download_file(folder, "data.csv", "new");
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(*path, folder / "data (4).csv");
  EXPECT_EQ(read_text(*path), "new");
  EXPECT_EQ(read_text(folder / "data.csv"), "kept");
  EXPECT_EQ(read_text(folder / "data (1).csv"), "kept too");
  EXPECT_FALSE(fs::exists(target));
}

TEST(DownloadFolderTest, AFolderThatCannotBeMadeIsAClearError) {
  testing::TempDir dir;
  write_text(dir.path() / "file", "not a folder");
  const auto path = save_download_file(dir.path() / "file" / "Downloads", "a.csv", "a");
  ASSERT_FALSE(path.has_value());
  EXPECT_TRUE(path.error().starts_with("Cannot save the download in " +
                                       (dir.path() / "file" / "Downloads").string() + ": "))
      << path.error();
}

// Every entry of `folder` by name, with the content of each regular file.
std::map<std::string, std::string> entries(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    found[entry.path().filename().string()] =
        entry.is_regular_file() ? read_text(entry.path()) : std::string("<not a file>");
  }
  return found;
}

unsigned mode_of(const fs::path& path) {
  return static_cast<unsigned>(fs::symlink_status(path).permissions() & fs::perms::all);
}

// The program saves a file for the page under the suggested name made safe, numbered while a
// name is taken, inside the folder, readable by the user alone, and with no temporary file left
// beside it.
TEST(DownloadFolderTest, SavedFilesHoldTheWholeTextUnderTheNameAReservationGets) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / "Tải về";
  write_text(folder / "quorlane_export_2026-03-10.csv", "kept");
  const std::string csv = "id,start_time_iso\n1,\"2026-03-10T12:00:00+00:00\"\n";
  const std::string text_with_nul("a\0b\xff\n", 5);
  struct Case {
    const char* suggested;
    std::string content;
    const char* expected_name;
  };
  const Case cases[] = {
      {"quorlane_export_2026-03-10.csv", csv, "quorlane_export_2026-03-10 (1).csv"},
      {"quorlane_export_2026-03-10.csv", csv, "quorlane_export_2026-03-10 (2).csv"},
      {"quorlane_backup_20260310_120000.qlbak", text_with_nul,
       "quorlane_backup_20260310_120000.qlbak"},
      {"../../outside.csv", csv, "outside.csv"},
      {"/etc/passwd", csv, "passwd"},
      {"", "", "download"},
  };
  std::map<std::string, std::string> expected = {{"quorlane_export_2026-03-10.csv", "kept"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    const auto saved = save_download_file(folder, c.suggested, c.content);
    ASSERT_TRUE(saved.has_value()) << saved.error();
    EXPECT_EQ(*saved, folder / c.expected_name);
    EXPECT_EQ(mode_of(*saved), 0600U);
    expected[c.expected_name] = c.content;
  }
  EXPECT_EQ(entries(folder), expected);
  EXPECT_FALSE(fs::exists(dir.path() / "outside.csv"));
}

// The `countdown`th call of any step of the atomic write fails, with the error a full disk, a
// failing device or a folder that cannot be written gives at that step.
int fault_countdown = 0;
bool fault_hit = false;

bool fails(int error) {
  if (fault_countdown <= 0 || --fault_countdown != 0) return false;
  fault_hit = true;
  errno = error;
  return true;
}

const files::AtomicWriteCalls kFaultyCalls{
    [](char* name) { return fails(EACCES) ? -1 : ::mkstemp(name); },
    [](int fd, const void* data, std::size_t size) -> ssize_t {
      return fails(ENOSPC) ? -1 : ::write(fd, data, size);
    },
    [](int fd, mode_t mode) { return fails(EPERM) ? -1 : ::fchmod(fd, mode); },
    [](int fd) { return fails(EIO) ? -1 : ::fsync(fd); },
    [](int fd) {
      ::close(fd);
      return fails(EIO) ? -1 : 0;
    },
    [](const char* from, const char* to) { return fails(EROFS) ? -1 : ::rename(from, to); },
    [](const char* from, const char* to) { return fails(EROFS) ? -1 : ::link(from, to); },
};

// Whichever step fails, the error names the folder and the system's reason, and neither the
// reserved name nor a temporary file is left behind: the next save takes the name again.
TEST(DownloadFolderTest, AFailedSaveLeavesNothingBehind) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / "Downloads";
  const files::AtomicWriteCalls saved = files::TEST_set_atomic_write_calls(kFaultyCalls);
  int failures = 0;
  bool finished = false;
  for (int n = 1; n < 20 && !finished; ++n) {
    SCOPED_TRACE(n);
    fault_countdown = n;
    fault_hit = false;
    const auto result = save_download_file(folder, "report.csv", "a,b\n1,2\n");
    if (!fault_hit) {
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(*result, folder / "report.csv");
      finished = true;
      continue;
    }
    ++failures;
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with("Cannot save the download in " + folder.string() + ": "))
        << result.error();
    EXPECT_TRUE(result.error().ends_with(")")) << result.error();
    EXPECT_TRUE(entries(folder).empty());
  }
  files::TEST_set_atomic_write_calls(saved);
  // make_temp, fchmod, write, fsync and link: each failed once.
  EXPECT_EQ(failures, 5);
  EXPECT_TRUE(finished);
  EXPECT_EQ(entries(folder), (std::map<std::string, std::string>{{"report.csv", "a,b\n1,2\n"}}));
}

// A save stops for good at its `stop_at`th moment (before and after each system call of the save,
// counted from 1): it tells the test through `stop_fd` and waits to be killed.
int stop_at = 0;
int moments = 0;
int stop_fd = -1;
// Writes go in steps of this size, so that the save stops with part of the text written.
constexpr std::size_t kWriteStep = std::size_t{32} * 1024;

void moment() {
  if (++moments != stop_at) return;
  (void)!::write(stop_fd, "k", 1);
  for (;;) ::pause();
}

// A program killed (kill -9) while it saved an export used to leave an empty file under the final
// name and the text under a temporary name beside it, both for good: at every moment of the save,
// the final name now shows the whole text or nothing, and after the sweep of the next start the
// folder holds the files it held and, once the save had given the name, the whole file.
TEST(DownloadFolderTest, AKilledSaveShowsNoPartAndTheNextStartRemovesWhatItLeft) {
  testing::TempDir dir;
  const std::string text(3 * kWriteStep + 5, 'x');
  bool saved_whole = false;
  int killed = 0;
  for (int n = 1; !saved_whole; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 40);
    const fs::path folder = dir.path() / std::to_string(n);
    write_text(folder / "report.csv", "kept");
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(told[0]);
      stop_at = n;
      stop_fd = told[1];
      (void)files::TEST_set_atomic_write_calls(testing::calls_at_moments<moment, kWriteStep>());
      const auto result = save_download_file(folder, "report.csv", text);
      ::_exit(result ? 0 : 1);
    }
    ::close(told[1]);
    char byte = 0;
    const bool stopped = ::read(told[0], &byte, 1) == 1;
    ::close(told[0]);
    if (stopped) {
      ::kill(child, SIGKILL);
      ++killed;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!stopped) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      saved_whole = true;
    }
    const bool named = fs::exists(folder / "report (1).csv");
    if (named) {
      EXPECT_EQ(read_text(folder / "report (1).csv"), text);
    }
    remove_pending_downloads(folder);
    std::map<std::string, std::string> expected = {{"report.csv", "kept"}};
    if (named) expected["report (1).csv"] = text;
    EXPECT_EQ(entries(folder), expected);
  }
  // Before and after each of make_temp, fchmod, four writes, fsync and two links: the first name
  // is taken.
  EXPECT_EQ(killed, 18);
}

}  // namespace
}  // namespace quorlane::shell
