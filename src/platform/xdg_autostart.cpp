#include <unistd.h>

#include <system_error>

#include "common/file_util.hpp"
#include "common/text.hpp"
#include "platform/autostart.hpp"
#include "platform/known_folders.hpp"

namespace quorlane::platform {
namespace {

constexpr std::string_view kEntryName = "quorlane.desktop";

class XdgAutostart final : public Autostart {
 public:
  XdgAutostart(const KnownFolders& folders, Result<std::filesystem::path> executable)
      : folders_(folders), executable_(std::move(executable)) {}

  bool is_enabled() const override {
    const auto folder = autostart_folder();
    return folder && files::read_file(*folder / kEntryName).has_value();
  }

  Result<void> set_enabled(bool enabled) override {
    const auto folder = autostart_folder();
    if (!folder)
      return fail("Failed to open autostart folder: the configuration folder is unknown");
    if (!enabled) {
      ::unlink((*folder / kEntryName).c_str());
      return {};
    }
    if (auto made = files::create_private_folders(*folder); !made) {
      return fail("Failed to open autostart folder: " + made.error());
    }
    if (!executable_) return fail("Failed to get current executable path: " + executable_.error());
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Quorlane\nExec=" +
                              desktop_exec_value(*executable_) +
                              "\nX-GNOME-Autostart-enabled=true\n";
    if (auto written = files::write_file_atomic(*folder / kEntryName, entry, 0644); !written) {
      return fail("Failed to write autostart entry: " + written.error());
    }
    return {};
  }

 private:
  std::optional<std::filesystem::path> autostart_folder() const {
    auto config = folders_.roaming_app_data();
    if (!config) return std::nullopt;
    return *config / "autostart";
  }

  const KnownFolders& folders_;
  Result<std::filesystem::path> executable_;
};

}  // namespace

std::string desktop_exec_value(const std::filesystem::path& executable) {
  std::string quoted = "\"";
  for (char c : text::to_valid_utf8(executable.string())) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value.push_back(c);
    }
  }
  return value;
}

std::unique_ptr<Autostart> make_xdg_autostart(const KnownFolders& folders,
                                              Result<std::filesystem::path> executable) {
  return std::make_unique<XdgAutostart>(folders, std::move(executable));
}

Result<std::filesystem::path> current_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail(files::os_error_text(error.value()));
  return path;
}

}  // namespace quorlane::platform
