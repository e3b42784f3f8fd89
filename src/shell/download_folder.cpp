/*
 * Finds the user's Downloads folder from the environment and an xdg user-dirs file, and saves a
 * download there. download_entry picks the quoted XDG_DOWNLOAD_DIR value from each line, and
 * resolve_entry turns that value into a path. save_download_file writes the content to a pending
 * file and finishes it, then publish_download_file tries numbered names until one is free.
 */
#include "shell/download_folder.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#include "common/file_util.hpp"
#include "shell/download_name.hpp"

namespace quorlane::shell {

namespace {

constexpr std::string_view kDownloadKey = "XDG_DOWNLOAD_DIR";
constexpr std::string_view kHomePrefix = "$HOME";
// Beyond this many taken names something else is wrong; the download is refused.
constexpr int kMaxAttempts = 10000;

// None when the variable is unset or holds a relative path, so callers fall back as if it were
// missing.
std::optional<std::filesystem::path> absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// The quoted value of one `KEY="value"` line (a backslash takes the next character as it is),
// or none when the line is not the download entry.
std::optional<std::string> download_entry(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (!line.starts_with(kDownloadKey)) return std::nullopt;
  line.remove_prefix(kDownloadKey.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (!line.starts_with('=')) return std::nullopt;
  line.remove_prefix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  std::string value;
  // A backslash adds the character after it, even a quote, and is itself dropped; a line with no
  // closing quote gives none.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') return value;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> resolve_entry(const std::string& value,
                                                   const std::filesystem::path& home) {
  if (value.starts_with(kHomePrefix)) {
    std::string_view rest = std::string_view(value).substr(kHomePrefix.size());
    // "$HOME" alone gives home; "$HOMEX/y" is refused because the prefix must be followed by a
    // slash or by nothing.
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return rest.empty() ? home : home / rest;
  }
  if (value.starts_with('/')) return std::filesystem::path(value);
  return std::nullopt;
}

std::unexpected<std::string> cannot_save(const std::filesystem::path& folder,
                                         std::string_view why) {
  return fail("Cannot save the download in " + folder.string() + ": " + std::string(why));
}

std::string os_error_text_of(const std::error_code& error) {
  return files::os_error_text(error.value());
}

// A new file in `folder`, made when missing, under a temporary name of ours.
Result<files::PendingFile> start_download_file(const std::filesystem::path& folder) {
  std::error_code made;
  // The error-code form reports failure instead of throwing; a folder that already exists is not
  // an error.
  std::filesystem::create_directories(folder, made);
  if (made) return cannot_save(folder, os_error_text_of(made));
  auto file = files::PendingFile::create(folder, kPendingDownloadPrefix, kDownloadFileMode);
  if (!file) return cannot_save(folder, file.error());
  return file;
}

// Gives the whole `file` the first free name after `suggested`.
Result<std::filesystem::path> publish_download_file(files::PendingFile& file,
                                                    const std::filesystem::path& folder,
                                                    std::string_view suggested) {
  const std::string name = sanitize_download_name(suggested);
  // Attempt 0 is the plain name and attempt n adds " (n)": with report.csv taken, the next try is
  // "report (1).csv". publish_as answers an error, true when it took the name, or false when the
  // name exists and the next number is tried.
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::filesystem::path path = folder / numbered_download_name(name, attempt);
    auto published = file.publish_as(path);
    if (!published) return cannot_save(folder, published.error());
    if (*published) return path;
  }
  return cannot_save(folder, "every name for " + name + " is taken");
}

}  // namespace

std::optional<std::filesystem::path> download_dir_from_user_dirs(
    std::string_view user_dirs, const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  while (!user_dirs.empty()) {
    const std::size_t end = user_dirs.find('\n');
    const std::string_view line = user_dirs.substr(0, end);
    // A last line without a newline consumes the rest of the text, which ends the loop.
    user_dirs.remove_prefix(end == std::string_view::npos ? user_dirs.size() : end + 1);
    if (auto value = download_entry(line)) {
      // A later valid entry replaces an earlier one; an entry that does not resolve leaves the
      // earlier one in place.
      if (auto path = resolve_entry(*value, home)) found = std::move(path);
    }
  }
  return found;
}

Result<std::filesystem::path> user_download_folder() {
  const auto home = absolute_variable("HOME");
  if (!home) return fail("Cannot find the Downloads folder: HOME is not set");
  // An unset or relative XDG_CONFIG_HOME falls back to $HOME/.config.
  const auto config = absolute_variable("XDG_CONFIG_HOME").value_or(*home / ".config");
  // An unreadable file, or one with no usable entry, leads to $HOME/Downloads.
  if (auto text = files::read_file(config / "user-dirs.dirs")) {
    if (auto folder = download_dir_from_user_dirs(*text, *home)) return *folder;
  }
  return *home / "Downloads";
}

Result<std::filesystem::path> save_download_file(const std::filesystem::path& folder,
                                                 std::string_view suggested,
                                                 std::string_view content) {
  auto file = start_download_file(folder);
  if (!file) return fail(std::move(file.error()));
  auto written = file->write(content);
  // finish runs only after a successful write, so the error reported is the first one.
  if (written) written = file->finish();
  if (!written) return cannot_save(folder, written.error());
  return publish_download_file(*file, folder, suggested);
}

void remove_pending_downloads(const std::filesystem::path& folder) {
  files::remove_pending_files(folder, kPendingDownloadPrefix);
}

}  // namespace quorlane::shell
