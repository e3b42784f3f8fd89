#pragma once
// What the page hears of each file saved for it (a CSV, a picture, a backup): "file-saved" with
// the saved file's `name`, or "file-save-failed" with the `name` it was to have and the `error`.
// Every file the program writes into the Downloads folder for the page (save_text_download) is
// told of this way: a command's text answer, or bytes the page made itself.
// Thread: any; no shared state.
#include <string>
#include <string_view>

namespace quorlane::shell {

inline constexpr std::string_view kFileSavedEvent = "file-saved";
inline constexpr std::string_view kFileSaveFailedEvent = "file-save-failed";

// An event for the page: its name and its payload's JSON text.
struct DownloadNotice {
  std::string_view event;
  std::string payload;
};

// {"name":<name>}.
[[nodiscard]] DownloadNotice file_saved_notice(std::string_view name);
// {"name":<name>,"error":<error>}.
[[nodiscard]] DownloadNotice file_save_failed_notice(std::string_view name, std::string_view error);

// Saves `text` into the user's Downloads folder (user_download_folder, save_download_file) under
// `suggested` made safe and numbered, and answers the notice that says so: the saved file's name,
// or the suggested name and the error, which also goes to standard error.
[[nodiscard]] DownloadNotice save_text_download(std::string_view suggested, std::string_view text);

}  // namespace quorlane::shell
