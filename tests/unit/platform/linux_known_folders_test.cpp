/*
 * Checks how the Linux known folders are chosen: XDG_DATA_HOME and XDG_CONFIG_HOME count only when
 * absolute, otherwise HOME's .local/share and .config are used, and none is given when HOME is
 * unset or relative.
 */
#include "platform/linux_known_folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quorlane::platform {
namespace {

using Path = std::optional<std::filesystem::path>;

void set_or_unset(const char* name, const char* value) {
  if (value != nullptr) {
    // Overwrites any existing value; a null value removes the variable instead.
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

TEST(LinuxKnownFoldersTest, XdgFoldersCountOnlyWhenAbsolute) {
  struct Case {
    const char* home;
    const char* data_home;
    const char* config_home;
    Path local;
    Path roaming;
  };
  // Relative or empty XDG values fall back to HOME. With HOME unset, an absolute XDG_DATA_HOME
  // still gives the local folder while the roaming one is absent.
  const Case cases[] = {
      {"/home/u", "/data", "/config", "/data", "/config"},
      {"/home/u", nullptr, nullptr, "/home/u/.local/share", "/home/u/.config"},
      {"/home/u", "relative/data", "", "/home/u/.local/share", "/home/u/.config"},
      {nullptr, "/data", nullptr, "/data", std::nullopt},
      {"relative-home", nullptr, nullptr, std::nullopt, std::nullopt},
  };
  // Made once before the loop, so the environment must be read on each call rather than when the
  // object is made.
  const auto folders = make_linux_known_folders();
  for (const auto& c : cases) {
    set_or_unset("HOME", c.home);
    set_or_unset("XDG_DATA_HOME", c.data_home);
    set_or_unset("XDG_CONFIG_HOME", c.config_home);
    EXPECT_EQ(folders->local_app_data(), c.local) << (c.data_home ? c.data_home : "(unset)");
    EXPECT_EQ(folders->roaming_app_data(), c.roaming)
        << (c.config_home ? c.config_home : "(unset)");
  }
}

}  // namespace
}  // namespace quorlane::platform
