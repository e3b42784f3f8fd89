/*
 * Answers the page's questions about the machine. get_platform_info and
 * install_linux_wayland_bridge both return the same JSON object of fixed facts, while
 * open_macos_accessibility_settings only answers null.
 */
#include <string>

#include "commands/command_bodies.hpp"
#include "common/json_writer.hpp"
#include "common/text.hpp"
#include "db/intervals/interval_row.hpp"
#include "db/schema/open_database.hpp"
#include "tracker/device_name.hpp"

namespace quorlane::commands {
namespace {

// `PlatformInfo`: fixed facts of this machine; the flags matter only on other desktop systems.
std::string build_platform_info(const platform::Platform& platform) {
  const auto path = db::database_path(*platform.folders);
  // When the database path cannot be worked out, the answer carries the bare file name instead of
  // failing; a path with invalid bytes is made valid UTF-8 for the JSON.
  const std::string db_path = path ? text::to_valid_utf8(path->string()) : "quorlane.db";
  std::string out = answer_buffer();
  json::Writer(out)
      .begin_object()
      .member("os_platform", db::kRecordingPlatform)
      .member("device_name", tracker::device_name())
      .member("db_path", db_path)
      .member("accessibility_granted", true)
      .member("is_wayland", false)
      .member("is_gnome_wayland", false)
      .member("wayland_bridge_installed", false)
      .member("wayland_bridge_active", false)
      .end_object();
  return out;
}

}  // namespace

Result<std::string> get_platform_info(CommandCall& call) {
  return build_platform_info(call.platform());
}

Result<std::string> install_linux_wayland_bridge(CommandCall& call) {
  return build_platform_info(call.platform());
}

Result<std::string> open_macos_accessibility_settings(CommandCall&) {
  return std::string(kNullAnswer);
}

}  // namespace quorlane::commands
