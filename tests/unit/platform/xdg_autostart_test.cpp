/*
 * Checks the XDG autostart entry in three ways. It checks how an executable path is quoted into
 * the entry's Exec value. It checks that enabling writes the entry under the roaming configuration
 * folder and disabling removes it. It checks that each failure message begins with the step that
 * failed. A FakeKnownFolders supplies the folder, so each test writes only inside its own TempDir.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/file_util.hpp"
#include "platform/autostart.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "support/test_support.hpp"

namespace quorlane::platform {
namespace {

// Two escapes stack: inside the quotes a double quote, dollar sign, backquote or backslash gets a
// backslash, and then every backslash is doubled again, so a quote ends up with two backslashes
// before it and a backslash becomes four. A percent sign is doubled, a newline is written as
// backslash and n, and a byte that is not valid UTF-8 is replaced rather than copied.
TEST(XdgAutostartTest, ExecValueKeepsThePathOneArgument) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"/usr/bin/quorlane", R"("/usr/bin/quorlane")"},
      {"/opt/My Apps/quorlane", R"("/opt/My Apps/quorlane")"},
      {"/tmp/a\"b/q", R"("/tmp/a\\"b/q")"},
      {"/tmp/$HOME`id`/q", R"("/tmp/\\$HOME\\`id\\`/q")"},
      {"/tmp/back\\slash/q", R"("/tmp/back\\\\slash/q")"},
      {"/tmp/100%/%u", R"("/tmp/100%%/%%u")"},
      {"/tmp/new\nline/q", R"("/tmp/new\nline/q")"},
      {"/tmp/bad\xFF/q", "\"/tmp/bad\xEF\xBF\xBD/q\""},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop_exec_value(c.path), c.expected) << c.path;
}

TEST(XdgAutostartTest, EnableWritesTheEntryAndDisableRemovesIt) {
  testing::TempDir dir;
  FakeKnownFolders folders;
  folders.set_roaming(dir.path() / "config");
  auto autostart = make_xdg_autostart(folders, std::filesystem::path("/opt/My Apps/quorlane"));
  EXPECT_FALSE(autostart->is_enabled());
  // Disabling when no entry exists succeeds, so set_enabled(false) needs no is_enabled check
  // first.
  EXPECT_TRUE(autostart->set_enabled(false));  // nothing to remove is fine

  ASSERT_TRUE(autostart->set_enabled(true));
  EXPECT_TRUE(autostart->is_enabled());
  // The Exec line carries the path quoted as in the cases above.
  EXPECT_EQ(*files::read_file(dir.path() / "config/autostart/quorlane.desktop"),
            "[Desktop Entry]\nType=Application\nName=Quorlane\nExec=\"/opt/My Apps/quorlane\"\n"
            "X-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(autostart->set_enabled(false));
  EXPECT_FALSE(autostart->is_enabled());
}

TEST(XdgAutostartTest, FailuresNameTheirStep) {
  testing::TempDir dir;
  FakeKnownFolders folders;
  auto no_folder = make_xdg_autostart(folders, std::filesystem::path("/q"));
  EXPECT_FALSE(no_folder->is_enabled());
  EXPECT_EQ(no_folder->set_enabled(true).error(),
            "Failed to open autostart folder: the configuration folder is unknown");

  folders.set_roaming(dir.path());
  // When the executable path cannot be found, only enabling fails; disabling still succeeds
  // without the path.
  auto no_exe = make_xdg_autostart(folders, fail("No such file or directory (os error 2)"));
  EXPECT_EQ(no_exe->set_enabled(true).error(),
            "Failed to get current executable path: No such file or directory (os error 2)");
  EXPECT_TRUE(no_exe->set_enabled(false));

  // A regular file named autostart where the folder should be makes enabling fail with the
  // system's not-a-directory error.
  folders.set_roaming(dir.path() / "blocked");
  ASSERT_TRUE(files::create_private_folders(dir.path() / "blocked"));
  ASSERT_TRUE(files::write_file_atomic(dir.path() / "blocked/autostart", "not a folder", 0600));
  auto blocked = make_xdg_autostart(folders, std::filesystem::path("/q"));
  EXPECT_EQ(blocked->set_enabled(true).error(),
            "Failed to open autostart folder: Not a directory (os error 20)");
}

TEST(XdgAutostartTest, CurrentExecutableIsThisTestProgram) {
  const auto exe = current_executable();
  ASSERT_TRUE(exe);
  EXPECT_EQ(exe->filename(), "unit_platform");
}

}  // namespace
}  // namespace quorlane::platform
