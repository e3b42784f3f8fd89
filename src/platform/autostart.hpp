#pragma once
// Whether the program starts with the user's session. On this desktop the entry is the XDG
// autostart file "$XDG_CONFIG_HOME/autostart/quorlane.desktop" whose Exec line runs the program's
// own executable, quoted so that blanks, quotes or "%" in its path cannot change what is run.
// Thread: the request thread; no locks.
#include <filesystem>
#include <memory>
#include <string>

#include "common/result.hpp"

namespace quorlane::platform {

class KnownFolders;

class Autostart {
 public:
  Autostart() = default;
  Autostart(const Autostart&) = delete;
  Autostart& operator=(const Autostart&) = delete;
  virtual ~Autostart() = default;

  // True when the entry exists (whatever it holds); false when it is missing or unreadable.
  [[nodiscard]] virtual bool is_enabled() const = 0;
  // Writes the entry for the running executable, or removes it. Removing never fails (a missing
  // entry is fine); writing answers "Failed to open autostart folder: ...", "Failed to get current
  // executable path: ..." or "Failed to write autostart entry: ..." with the system's text.
  [[nodiscard]] virtual Result<void> set_enabled(bool enabled) = 0;
};

// The Exec value of the entry for `executable`: the path as one quoted argument, escaped as
// desktop entries require ("%" doubled; quote, backquote, dollar and backslash escaped inside the
// quotes; then the key file's own escapes for backslash and control characters). Paths that are
// not valid UTF-8 have the faulty bytes replaced by U+FFFD.
[[nodiscard]] std::string desktop_exec_value(const std::filesystem::path& executable);

// The entry under the roaming (configuration) folder of `folders`, for `executable` (its error
// is reported when the entry is to be written); `folders` must outlive the result.
[[nodiscard]] std::unique_ptr<Autostart> make_xdg_autostart(
    const KnownFolders& folders, Result<std::filesystem::path> executable);

// The path of the running executable, from /proc/self/exe; the error is the system's text.
[[nodiscard]] Result<std::filesystem::path> current_executable();

}  // namespace quorlane::platform
