#include "shell/gtk/script_dialogs.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>

namespace quorlane::shell::gtk {

namespace {

void free_title(gpointer title, GClosure*) { delete static_cast<std::string*>(title); }

// The page's alert waits for the dialog's answer, not the program: the dialog is shown and the
// alert closed when it answers, without a loop of its own.
void on_alert_answered(GtkDialog* shown, gint, gpointer alert) {
  auto* dialog = static_cast<WebKitScriptDialog*>(alert);
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  gtk_widget_destroy(GTK_WIDGET(shown));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer title) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT) return FALSE;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // The message is the page's text: shown as text, never as markup.
  GtkWidget* shown = gtk_message_dialog_new(gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr,
                                            GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK,
                                            "%s", webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(shown), static_cast<std::string*>(title)->c_str());
  g_signal_connect(shown, "response", G_CALLBACK(&on_alert_answered),
                   webkit_script_dialog_ref(dialog));
  gtk_widget_show(shown);
  return TRUE;
}

}  // namespace

void title_page_alerts(WebKitWebView* view, std::string title) {
  g_signal_connect_data(view, "script-dialog", G_CALLBACK(&on_script_dialog),
                        std::make_unique<std::string>(std::move(title)).release(), &free_title,
                        GConnectFlags{});
}

}  // namespace quorlane::shell::gtk
