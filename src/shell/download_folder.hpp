#pragma once
// Where a download from the page is saved: the user's Downloads folder as xdg-user-dir names it
// (XDG_DOWNLOAD_DIR in $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Downloads), and a new file in
// it under the page's suggested name made safe, never replacing a file that is already there, and
// shown under that name only once it is whole.
// Thread: any; reads the environment on each call.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.hpp"

namespace quorlane::shell {

// XDG_DOWNLOAD_DIR as read from the text of a user-dirs.dirs file: "$HOME/..." below `home`, or
// an absolute path; none when the entry is missing or names a relative path. A later entry wins,
// as in the file's own reader.
[[nodiscard]] std::optional<std::filesystem::path> download_dir_from_user_dirs(
    std::string_view user_dirs, const std::filesystem::path& home);

// The user's Downloads folder from the environment: user-dirs.dirs under $XDG_CONFIG_HOME (else
// $HOME/.config), else $HOME/Downloads. Error "Cannot find the Downloads folder: HOME is not set"
// when HOME is missing or not absolute. The folder may not exist yet.
[[nodiscard]] Result<std::filesystem::path> user_download_folder();

// Mode of the saved files: backups and CSV exports hold the same records as the private database.
inline constexpr mode_t kDownloadFileMode = 0600;

// The start of the temporary names under which files are written into the Downloads folder until
// they are whole.
inline constexpr std::string_view kPendingDownloadPrefix = ".quorlane-saving-";

// Saves `content` as a new file in `folder` (created when missing) under `suggested` made safe
// (sanitize_download_name()), or "name (1).ext", "name (2).ext", ... while a name is taken, by any
// kind of entry, a dangling link included: the first free one, found by linking, so that a name is
// never taken twice nor replaced, and always directly inside `folder`. The content is written under
// a temporary name of ours (kPendingDownloadPrefix) with kDownloadFileMode, flushed, and only then
// given its name, so that the name never shows part of it. On failure nothing is left behind and
// the error says which folder could not be written, and why. Returns the saved file's path.
[[nodiscard]] Result<std::filesystem::path> save_download_file(const std::filesystem::path& folder,
                                                               std::string_view suggested,
                                                               std::string_view content);

// Removes from `folder` the temporary files that a program killed while saving left behind (only
// names of kPendingDownloadPrefix, only files no save still writes).
void remove_pending_downloads(const std::filesystem::path& folder);

}  // namespace quorlane::shell
