#include "shell/download_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/fakes/fake_url_opener.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "support/test_support.hpp"

namespace quorlane::shell {
namespace {

namespace fs = std::filesystem;

// Sets or clears one environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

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

TEST(DownloadFolderTest, ReservedFilesAreNewAndStayInsideTheFolder) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / "missing" / "Downloads";
  const fs::path outside = dir.path() / "outside.csv";
  struct Case {
    const char* suggested;
    const char* expected_name;
  };
  // In order: each reservation leaves its file behind for the next ones.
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
    const auto path = reserve_download_file(folder, c.suggested);
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_EQ(*path, folder / c.expected_name) << c.suggested;
    EXPECT_TRUE(fs::is_regular_file(*path));
    EXPECT_EQ(fs::file_size(*path), 0U);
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
  const auto path = reserve_download_file(folder, "data.csv");
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_EQ(*path, folder / "data (4).csv");
  EXPECT_EQ(read_text(folder / "data.csv"), "kept");
  EXPECT_EQ(read_text(folder / "data (1).csv"), "kept too");
  EXPECT_FALSE(fs::exists(target));
}

TEST(DownloadFolderTest, AFolderThatCannotBeMadeIsAClearError) {
  testing::TempDir dir;
  write_text(dir.path() / "file", "not a folder");
  const auto path = reserve_download_file(dir.path() / "file" / "Downloads", "a.csv");
  ASSERT_FALSE(path.has_value());
  EXPECT_TRUE(path.error().starts_with("Cannot save the download in " +
                                       (dir.path() / "file" / "Downloads").string() + ": "))
      << path.error();
}

}  // namespace
}  // namespace quorlane::shell
