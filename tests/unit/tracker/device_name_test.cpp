#include "tracker/device_name.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace quorlane::tracker {
namespace {

using Text = std::optional<std::string>;

struct FallbackCase {
  const char* label;
  Text computer_name;
  Text host_name;
  Text hostname_file;
  Text command_output;
  std::string expected;
};

DeviceNameSources scripted(const FallbackCase& c) {
  return {
      [c](const char* name) -> Text {
        return std::string(name) == "COMPUTERNAME" ? c.computer_name : c.host_name;
      },
      [c](const char* path) -> Text {
        return std::string(path) == "/etc/hostname" ? c.hostname_file : std::nullopt;
      },
      [c](const char* program) -> Text {
        return std::string(program) == "hostname" ? c.command_output : std::nullopt;
      },
  };
}

TEST(DeviceNameTest, FallbackChainTakesFirstNonBlankSource) {
  const std::string invalid_utf8 = "bad\xff";
  const FallbackCase cases[] = {
      {"computer name wins", "  WORKSTATION\t", "host", "file", "cmd", "WORKSTATION"},
      {"blank computer name, host name", " \u3000 ", "laptop", "file", "cmd", "laptop"},
      {"invalid utf-8 skipped", invalid_utf8, std::nullopt, "from-file\n", "cmd", "from-file"},
      {"file kept whole, not split", std::nullopt, std::nullopt, "a\nb\n", "cmd", "a\nb"},
      {"blank env and file, command", "  ", std::nullopt, "\n\n", "box\n", "box"},
      {"unreadable file, command", std::nullopt, "", std::nullopt, "box", "box"},
      {"invalid file, command", std::nullopt, std::nullopt, invalid_utf8, "box", "box"},
      {"local suffix removed", std::nullopt, std::nullopt, std::nullopt, "mac.local\n", "mac"},
      {"suffix removed once", std::nullopt, std::nullopt, std::nullopt, "mac.local.local",
       "mac.local"},
      {"trimmed again after suffix", std::nullopt, std::nullopt, std::nullopt, " mac .local ",
       "mac"},
      {"command bytes replaced", std::nullopt, std::nullopt, std::nullopt, "pc\xff", "pc\uFFFD"},
      {"blank command output", std::nullopt, std::nullopt, std::nullopt, " \n ", "Desktop-PC"},
      {"only the suffix", std::nullopt, std::nullopt, std::nullopt, ".local", "Desktop-PC"},
      {"command failed", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Desktop-PC"},
      {"env suffix kept", "pc.local", std::nullopt, std::nullopt, std::nullopt, "pc.local"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(init_device_name(scripted(c)), c.expected) << c.label;
  }
}

TEST(DeviceNameTest, SystemCommandRunsWithoutShellAndNeedsExitZero) {
  const auto sources = system_device_name_sources();
  EXPECT_EQ(sources.run_command("true"), Text(""));
  EXPECT_EQ(sources.run_command("echo"), Text("\n"));
  EXPECT_EQ(sources.run_command("false"), std::nullopt);
  EXPECT_EQ(sources.run_command("quorlane-no-such-program"), std::nullopt);
  // A shell would expand this; spawning it directly finds no such program.
  EXPECT_EQ(sources.run_command("echo $HOME"), std::nullopt);
}

TEST(DeviceNameTest, ComputedOnceAndNeverBlank) {
  const std::string first = device_name();
  EXPECT_FALSE(first.empty());
  setenv("COMPUTERNAME", "changed-later", 1);
  EXPECT_EQ(device_name(), first);
}

}  // namespace
}  // namespace quorlane::tracker
