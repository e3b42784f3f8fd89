/*
 * Checks the platform description, an object holding the platform, this machine's name, the
 * database path and fixed Wayland and accessibility flags. `expected_info` builds the same text
 * with the JSON writer, so the machine name and path match whatever characters they hold.
 */
#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "common/json_writer.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "tracker/device_name.hpp"

namespace quorlane::commands {
namespace {

class PlatformCommandsTest : public CommandFixture {};

std::string expected_info(const std::string& db_path) {
  std::string out = R"({"ok":{"os_platform":"linux","device_name":)";
  json::append_string(out, tracker::device_name());
  out += R"(,"db_path":)";
  json::append_string(out, db_path);
  out += R"(,"accessibility_granted":true,"is_wayland":false,"is_gnome_wayland":false,)"
         R"("wayland_bridge_installed":false,"wayland_bridge_active":false}})";
  return out;
}

TEST_F(PlatformCommandsTest, DescribesThisMachineAndTheDatabaseFile) {
  // The database lives under the local app-data folder, in a "Quorlane" subfolder.
  const auto path = store_.folders().local_app_data().value() / "Quorlane" / "quorlane.db";
  EXPECT_EQ(call("get_platform_info"), expected_info(path.string()));
  // The bridge install answers the same description, and the accessibility opener answers null.
  EXPECT_EQ(call("install_linux_wayland_bridge"), expected_info(path.string()));
  EXPECT_EQ(call("open_macos_accessibility_settings"), R"({"ok":null})");
}

TEST_F(PlatformCommandsTest, UnknownFoldersGiveTheBareFileName) {
  platform::FakeKnownFolders none;
  // A folder fake that knows no folders leaves the path as the file name alone.
  platform_.folders = &none;
  EXPECT_EQ(call("get_platform_info"), expected_info("quorlane.db"));
}

}  // namespace
}  // namespace quorlane::commands
