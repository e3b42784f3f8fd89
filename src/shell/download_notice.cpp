/*
 * Builds the JSON notices sent to the page after a download, and performs text downloads that
 * answer with one of them.
 */
#include "shell/download_notice.hpp"

#include <cstdio>
#include <filesystem>

#include "common/json_writer.hpp"
#include "shell/download_folder.hpp"

namespace quorlane::shell {

DownloadNotice file_saved_notice(std::string_view name) {
  DownloadNotice notice{kFileSavedEvent, {}};
  json::Writer(notice.payload).begin_object().member("name", name).end_object();
  return notice;
}

DownloadNotice file_save_failed_notice(std::string_view name, std::string_view error) {
  DownloadNotice notice{kFileSaveFailedEvent, {}};
  json::Writer(notice.payload)
      .begin_object()
      .member("name", name)
      .member("error", error)
      .end_object();
  return notice;
}

DownloadNotice save_text_download(std::string_view suggested, std::string_view text) {
  auto folder = user_download_folder();
  // A folder error is wrapped as a failed path result, so one branch reports both kinds of
  // failure.
  auto saved = folder ? save_download_file(*folder, suggested, text)
                      : Result<std::filesystem::path>(fail(folder.error()));
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().c_str());
    // The failure notice carries the suggested name as given; the success notice carries only the
    // chosen file name, such as "report (1).csv".
    return file_save_failed_notice(suggested, saved.error());
  }
  return file_saved_notice(saved->filename().string());
}

}  // namespace quorlane::shell
