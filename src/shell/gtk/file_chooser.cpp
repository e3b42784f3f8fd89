/*
 * Replaces WebKit's file chooser with a GtkFileChooserNative dialog. When the page opens a
 * chooser, the signal handler keeps a reference to the request and asks the page for its root
 * element's lang. The asynchronous reply then opens the dialog, titled in that language and
 * starting in the Downloads folder when that folder exists. An accepted choice goes first to the
 * ChosenFiles callback and then to WebKit; any other response cancels the request.
 */
#include "shell/gtk/file_chooser.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "shell/download_folder.hpp"

namespace quorlane::shell::gtk {

namespace {

const char* chooser_title(std::string_view lang) {
  // Only the exact tag "vi" gets the Vietnamese title; an empty lang, or any other such as
  // "vi-VN", gets English.
  return lang == "vi" ? "Chọn tệp để nhập" : "Choose a file to import";
}

void run_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, std::string_view lang,
                 const ChosenFiles& chosen) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // The dialog is given the view's toplevel as its parent only when the view really sits in a
  // window; otherwise it has no parent.
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      chooser_title(lang), gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr,
      GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(files,
                                       webkit_file_chooser_request_get_select_multiple(request));
  // The error_code keeps is_directory from throwing; a missing or unreadable folder just leaves
  // the dialog's own starting folder.
  std::error_code error;
  if (auto folder = user_download_folder();
      folder && std::filesystem::is_directory(*folder, error)) {
    gtk_file_chooser_set_current_folder(files, folder->c_str());
  }
  // The run blocks in a nested loop until the user responds.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GSList* filenames = gtk_file_chooser_get_filenames(files);
    // The same strings back the path list and the null-terminated array WebKit wants; they stay
    // alive until after select_files, when the list is freed.
    std::vector<const gchar*> names;
    std::vector<std::filesystem::path> paths;
    for (GSList* item = filenames; item != nullptr; item = item->next) {
      names.push_back(static_cast<const gchar*>(item->data));
      paths.emplace_back(names.back());
    }
    names.push_back(nullptr);
    // The program hears of the paths before the page does, so it already knows them when the
    // page's import reaches it.
    if (chosen) chosen(std::move(paths));
    webkit_file_chooser_request_select_files(request, names.data());
    g_slist_free_full(filenames, g_free);
  } else {
    webkit_file_chooser_request_cancel(request);
  }
  g_object_unref(chooser);
}

// Carries the view, the request and the callback across the asynchronous script call; `chosen`
// points at the heap copy owned by the signal connection.
struct Pending {
  WebKitWebView* view;
  WebKitFileChooserRequest* request;
  const ChosenFiles* chosen;
};

// The page's language arrives from its script; the chooser opens once it is known.
void on_language(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  std::string lang;
  if (JSCValue* value =
          webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
    if (jsc_value_is_string(value)) {
      gchar* text = jsc_value_to_string(value);
      lang = text;
      g_free(text);
    }
    g_object_unref(value);
  }
  // When the script fails or returns a non-string, lang stays empty and the English title is used.
  run_chooser(pending->view, pending->request, lang, *pending->chosen);
  // Drops the reference taken in on_run_file_chooser, after the request has been answered or
  // cancelled.
  g_object_unref(pending->request);
  delete pending;
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request,
                             gpointer chosen) {
  constexpr std::string_view kLanguage = "document.documentElement.lang";
  auto* pending = new Pending{view, WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request)),
                              static_cast<const ChosenFiles*>(chosen)};
  webkit_web_view_evaluate_javascript(view, kLanguage.data(), static_cast<gssize>(kLanguage.size()),
                                      nullptr, nullptr, nullptr, &on_language, pending);
  // TRUE tells WebKit that the request is handled here, so its own chooser does not open.
  return TRUE;
}

}  // namespace

void choose_files_natively(WebKitWebView* view, ChosenFiles chosen) {
  // The callback lives on the heap as long as the connection does; the closure's destroy notify
  // deletes it when the handler is disconnected or the view is finalized.
  g_signal_connect_data(
      view, "run-file-chooser", G_CALLBACK(&on_run_file_chooser),
      new ChosenFiles(std::move(chosen)),
      [](gpointer data, GClosure*) { delete static_cast<ChosenFiles*>(data); }, GConnectFlags{});
}

}  // namespace quorlane::shell::gtk
