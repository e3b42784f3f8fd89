// The floor of the program's stack at rest: the same GTK window and WebKit view (hardware
// acceleration off and the web processes' environment, as the program sets them)
// showing a static page that asks one command a second through a script-message handler with
// reply and prints the answer's time into one line. What this costs is the least the program's
// shown window can cost with its one-second status poll.
// Usage: floor_window    (the window is titled "Quorlane floor")
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/web_process_environment.hpp"

namespace {

constexpr const char* kHandler = "floor";
constexpr int kWidth = 1120;
constexpr int kHeight = 780;

// A status answer of the program's size, with the seconds that move.
std::string status_answer() {
  static int seconds = 0;
  return R"({"ok":{"app_name":"Visual Studio Code","window_title":"main.cpp - quorlane",)"
         R"("site_domain":null,"category":"Development","is_idle":false,"is_paused":false,)"
         R"("elapsed_seconds":)" +
         std::to_string(++seconds) + R"(,"current_idle_seconds":0}})";
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer) {
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), status_answer().c_str());
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

constexpr const char* kPage = R"(<!doctype html><html><body style="font: 14px sans-serif">
<div>Quorlane floor</div><div id="elapsed"></div>
<script>
const line = document.getElementById('elapsed');
setInterval(async () => {
  const frame = JSON.parse(await window.webkit.messageHandlers.floor.postMessage('get_current_status'));
  line.textContent = frame.ok.elapsed_seconds + ' s';
}, 1000);
</script></body></html>)";

}  // namespace

int main(int argc, char** argv) {
  quorlane::shell::gtk::choose_web_process_environment();
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::floor", G_CALLBACK(on_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler,
                                                                         nullptr);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  webkit_settings_set_hardware_acceleration_policy(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quorlane floor");
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
