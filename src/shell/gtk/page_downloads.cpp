#include "shell/gtk/page_downloads.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "common/file_util.hpp"
#include "shell/download_folder.hpp"
#include "shell/download_notice.hpp"
#include "shell/gtk/page_event.hpp"
#include "shell/shell.hpp"

namespace quorlane::shell::gtk {

namespace {

// The file a download is written to under a temporary name, until it has finished or failed.
constexpr const char* kPendingKey = "quorlane-pending-file";

struct PendingDownload {
  files::PendingFile file;
  std::filesystem::path folder;
  std::string suggested;
};

void drop_pending(gpointer pending) { delete static_cast<PendingDownload*>(pending); }

// The view that started the download is asked for each time: it may be gone by then.
void tell_page(WebKitDownload* download, const DownloadNotice& notice) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr) return;
  dispatch_page_event(view, notice.event, notice.payload);
}

const char* request_uri(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

// A failed or cancelled download leaves nothing behind: dropping its temporary file removes it.
void on_failed(WebKitDownload* download, GError* error, gpointer) {
  auto* pending =
      static_cast<PendingDownload*>(g_object_steal_data(G_OBJECT(download), kPendingKey));
  if (pending == nullptr) return;
  const std::string suggested = pending->suggested;
  drop_pending(pending);
  if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    std::fprintf(stderr, "Download of %s failed: %s\n", suggested.c_str(), error->message);
    tell_page(download, file_save_failed_notice(suggested, error->message));
  }
}

// WebKit moves the finished file over the temporary one, with the mode of its own making: the
// file is made private again, then given its name. A failed download finishes too, after its
// "failed" signal, which took its temporary file.
void on_finished(WebKitDownload* download, gpointer) {
  auto* pending =
      static_cast<PendingDownload*>(g_object_steal_data(G_OBJECT(download), kPendingKey));
  if (pending == nullptr) return;
  const std::unique_ptr<PendingDownload> owned(pending);
  const int fd = ::open(pending->file.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    (void)::fchmod(fd, kDownloadFileMode);
    ::close(fd);
  }
  auto finished = pending->file.finish();
  auto saved = finished ? publish_download_file(pending->file, pending->folder, pending->suggested)
                        : Result<std::filesystem::path>(fail(finished.error()));
  if (!saved) {
    std::fprintf(stderr, "%s\n", saved.error().c_str());
    tell_page(download, file_save_failed_notice(pending->suggested, saved.error()));
    return;
  }
  tell_page(download, file_saved_notice(saved->filename().string()));
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::string name = suggested != nullptr ? suggested : "";
  auto folder = user_download_folder();
  auto file =
      folder ? start_download_file(*folder) : Result<files::PendingFile>(fail(folder.error()));
  if (!file) {
    std::fprintf(stderr, "%s\n", file.error().c_str());
    tell_page(download, file_save_failed_notice(name, file.error()));
    webkit_download_cancel(download);
    return TRUE;
  }
  auto* pending = new PendingDownload{std::move(*file), *folder, name};
  gchar* uri = g_filename_to_uri(pending->file.path().c_str(), nullptr, nullptr);
  g_object_set_data_full(G_OBJECT(download), kPendingKey, pending, drop_pending);
  // The temporary file is ours; only it is replaced.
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
