#include "shell/gtk/page_downloads.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/download_folder.hpp"
#include "shell/download_notice.hpp"
#include "shell/gtk/page_event.hpp"
#include "shell/shell.hpp"

namespace quorlane::shell::gtk {

namespace {

// The file reserved for a download, until it has finished or failed.
constexpr const char* kReservedKey = "quorlane-reserved-file";

// The view that started the download is asked for each time: it may be gone by then.
void tell_page(WebKitDownload* download, const DownloadNotice& notice) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr) return;
  dispatch_page_event(view, notice.event, notice.payload);
}

std::string file_name(const char* path) {
  return path != nullptr ? std::filesystem::path(path).filename().string() : std::string();
}

const char* request_uri(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

// The reserved file is empty until WebKit moves the finished download over it; a failed or
// cancelled download leaves no empty file behind.
void on_failed(WebKitDownload* download, GError* error, gpointer) {
  const auto* reserved =
      static_cast<const char*>(g_object_get_data(G_OBJECT(download), kReservedKey));
  if (reserved == nullptr) return;
  const std::string path = reserved;
  g_object_set_data(G_OBJECT(download), kReservedKey, nullptr);
  std::error_code ignored;
  if (std::filesystem::file_size(path, ignored) == 0) ::unlink(path.c_str());
  if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    std::fprintf(stderr, "Download to %s failed: %s\n", path.c_str(), error->message);
    tell_page(download, file_save_failed_notice(file_name(path.c_str()), error->message));
  }
}

// WebKit moves the finished file over the reserved one, with the mode of its own making: the saved
// file is made private again. A failed download finishes too, after its "failed" signal, which
// took its reserved file.
void on_finished(WebKitDownload* download, gpointer) {
  const auto* reserved =
      static_cast<const char*>(g_object_get_data(G_OBJECT(download), kReservedKey));
  if (reserved == nullptr) return;
  const int fd = ::open(reserved, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    (void)::fchmod(fd, kDownloadFileMode);
    ::close(fd);
  }
  tell_page(download, file_saved_notice(file_name(reserved)));
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  auto folder = user_download_folder();
  auto path = folder ? reserve_download_file(*folder, suggested != nullptr ? suggested : "")
                     : Result<std::filesystem::path>(fail(folder.error()));
  if (!path) {
    std::fprintf(stderr, "%s\n", path.error().c_str());
    tell_page(download,
              file_save_failed_notice(suggested != nullptr ? suggested : "", path.error()));
    webkit_download_cancel(download);
    return TRUE;
  }
  g_object_set_data_full(G_OBJECT(download), kReservedKey, g_strdup(path->c_str()), g_free);
  gchar* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr);
  // The name was made ours by creating the empty file; only that file is replaced.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  if (!is_page_download(request_uri(download))) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(&on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(&on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(&on_finished), nullptr);
}

}  // namespace

void save_page_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(&on_download_started), nullptr);
}

}  // namespace quorlane::shell::gtk
