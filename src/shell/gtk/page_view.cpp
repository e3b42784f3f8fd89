#include "shell/gtk/page_view.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "common/file_util.hpp"
#include "common/json_writer.hpp"
#include "shell/gtk/compat.hpp"
#include "shell/gtk/file_chooser.hpp"
#include "shell/gtk/page_event.hpp"
#include "shell/gtk/script_dialogs.hpp"
#include "shell/gtk/script_message.hpp"
#include "shell/page_background.hpp"
#include "shell/page_response.hpp"
#include "shell/stored_appearance.hpp"
#include "shell/view_stopped_message.hpp"

namespace quorlane::shell::gtk {

namespace {

constexpr const char* kHandlerName = "quorlane";

// Reloads after the web process ended: a process that dies at once each time is not restarted
// without end.
constexpr std::size_t kReloadsPerWindow = 3;
constexpr std::int64_t kReloadWindowMs = 60'000;
constexpr const char* kPageChild = "page";
constexpr const char* kStoppedChild = "stopped";
// The widest line of the message that the view stopped, in characters.
constexpr int kStoppedLineChars = 60;

// Text answers from this size on are fetched by the page from the program's scheme instead of
// crossing in the reply: the reply's script value and its serialisation would each hold another
// copy of the whole text in the program, the page another escaped one. Smaller ones (every poll)
// keep the one-message path.
constexpr std::size_t kFetchedAnswerBytes = std::size_t{1} << 20U;
// A fetched answer goes in pieces of about this size, one fetch each in turn: WebKit delivers a
// response in small chunks at a cost that grows with the chunks already received, and what the
// page has not yet taken waits in the program.
constexpr std::size_t kAnswerPieceBytes = std::size_t{2} << 20U;
// Where the page fetches them: the call's id, "/", the piece's number. Each is served once.
constexpr std::string_view kAnswerPath = "/answers/";

// The bytes of `text`, which they own from then on.
GBytes* bytes_owning(std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  const std::string& body = *owned;
  return g_bytes_new_with_free_func(
      body.data(), body.size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      owned.release());
}

// Where the piece after the one starting at `begin` starts: never inside a UTF-8 character, so
// that each piece decodes on its own.
std::size_t piece_end(std::string_view text, std::size_t begin) {
  std::size_t end = std::min(text.size(), begin + kAnswerPieceBytes);
  while (end < text.size() && end > begin + 1 &&
         (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
    --end;
  }
  return end;
}

std::string frame_error(std::string_view text) {
  Answer answer;
  json::append_string(answer.body, text);
  return frame_answer(answer);
}

// The frame goes back as its JSON text, which the page parses: a string crosses to the web
// process as one copy, where an object would be built here and rebuilt there value by value.
void return_frame(WebKitScriptMessageReply* reply, JSCContext* context, std::string frame) {
  JSCValue* value = jsc_value_new_string(context, frame.c_str());
  // The script value holds its own copy.
  std::string().swap(frame);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// React runs its scheduled work from a MessageChannel message unless the window has
// `setImmediate`, and WebKit carries those messages through its network process: three messages
// between processes for each update of the page, every second at rest. A zero-delay timer stays in
// the web process.
constexpr const char* kZeroDelayTasks =
    "if (typeof window.setImmediate !== 'function') {"
    "  window.setImmediate = function (task) { return window.setTimeout(task, 0); };"
    "}";

void schedule_page_tasks_in_process(WebKitUserContentManager* content) {
  WebKitUserScript* script =
      webkit_user_script_new(kZeroDelayTasks, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// A web context of our own: the default one would keep its data in a folder named after the
// program's lower-case name, beside the program's own folder.
WebKitWebContext* make_web_context(const std::filesystem::path& storage) {
  // WebKit makes the folders below itself; this one is private like the rest of the program's.
  if (!storage.empty()) (void)files::create_private_folders(storage);
  WebKitWebsiteDataManager* data =
      storage.empty() ? webkit_website_data_manager_new_ephemeral()
                      : webkit_website_data_manager_new(
                            "base-data-directory", (storage / "data").c_str(),
                            "base-cache-directory", (storage / "cache").c_str(), nullptr);
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  return web;
}

// Whether the desktop asks for dark windows, as WebKit reads it for the page's system theme.
bool desktop_prefers_dark() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return false;
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  const std::string_view name = theme_name != nullptr ? theme_name : "";
  const bool dark = prefer_dark == TRUE || name.ends_with("-dark") || name.ends_with(":dark");
  g_free(theme_name);
  return dark;
}

// The page's own background until its first frame, instead of the view's white and the window's
// theme colour: under the view (`holder`, drawn before the view has anything to show) and in it.
GdkRGBA paint_page_background(WebKitWebView* view, GtkCssProvider* holder,
                              const StoredAppearance& stored) {
  const Rgb colour = page_background(stored.theme, stored.palette, desktop_prefers_dark());
  constexpr double kFull = 255.0;
  const GdkRGBA rgba{colour.red / kFull, colour.green / kFull, colour.blue / kFull, 1.0};
  webkit_web_view_set_background_color(view, &rgba);
  gchar* css = g_strdup_printf("stack { background-color: #%02x%02x%02x; }", colour.red,
                               colour.green, colour.blue);
  gtk_css_provider_load_from_data(holder, css, -1, nullptr);
  g_free(css);
  return rgba;
}

// Draws `label`'s text in `colour`, over the desktop theme's.
void paint_text(GtkWidget* label, Rgb colour) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gchar* css =
      g_strdup_printf("label { color: #%02x%02x%02x; }", colour.red, colour.green, colour.blue);
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  g_free(css);
  gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "it crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "it exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "it was ended on request";
  }
  return "for an unknown reason";
}

}  // namespace

PageView::PageView(const AppContext& context, PageViewHooks hooks, const Clock& clock)
    : context_(context),
      hooks_(std::move(hooks)),
      clock_(clock),
      reloads_(kReloadsPerWindow, kReloadWindowMs) {
  // Lives as long as the process: the view and the scheme handler need it to the end.
  WebKitWebContext* web = make_web_context(context.web_storage_folder);
  // The page's files are written by the program itself (Shell::handle_call): WebKit saves
  // nothing, whatever starts a download.
  g_signal_connect(web, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     webkit_download_cancel(download);
                   }),
                   nullptr);
  webkit_web_context_register_uri_scheme(web, std::string(kPageScheme).c_str(), &PageView::serve,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kPageScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              std::string(kPageScheme).c_str());

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  content_ = content;
  g_signal_connect(content,
                   (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(&PageView::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                         nullptr);
  schedule_page_tasks_in_process(content);
  view_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager",
                                  content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // A page of text and simple charts draws more cheaply without the compositor's layers, buffers
  // and thread, both while it changes each second and at rest.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  choose_files_natively(WEBKIT_WEB_VIEW(view_), hooks_.chosen);
  title_page_alerts(WEBKIT_WEB_VIEW(view_), context.product_name);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&PageView::on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&PageView::on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(&PageView::on_web_process_terminated), this);
  stack_ = gtk_stack_new();
  background_ = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(stack_),
                                 GTK_STYLE_PROVIDER(background_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_stack_add_named(GTK_STACK(stack_), view_, kPageChild);
  // The native window holding the view exists once the stack is realized, before it is mapped.
  g_signal_connect(stack_, "realize", G_CALLBACK(+[](GtkWidget* stack, gpointer self) {
                     set_native_background(gtk_widget_get_window(gtk_widget_get_toplevel(stack)),
                                           static_cast<PageView*>(self)->background_colour_);
                   }),
                   this);
  load_page();
}

StoredAppearance PageView::stored_appearance() const {
  return context_.stored_appearance ? context_.stored_appearance() : StoredAppearance{};
}

void PageView::load_page() {
  const StoredAppearance stored = stored_appearance();
  background_colour_ = paint_page_background(WEBKIT_WEB_VIEW(view_), background_, stored);
  if (appearance_script_ != nullptr) {
    webkit_user_content_manager_remove_script(content_, appearance_script_);
    webkit_user_script_unref(appearance_script_);
  }
  appearance_script_ = webkit_user_script_new(
      stored_appearance_script(stored).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, appearance_script_);
  const std::string address = std::string(kPageOrigin) + context_.window.url;
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), address.c_str());
}

void PageView::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                         gpointer self) {
  auto& view = *static_cast<PageView*>(self);
  if (view.stopped_) return;
  if (view.reloads_.take(view.clock_.read().monotonic_ms)) {
    std::fprintf(stderr, "The page's web process ended (%s); loading the page again\n",
                 termination_reason(reason));
    view.load_page();
    return;
  }
  std::fprintf(stderr,
               "The page's web process ended (%s) after %zu reloads within a minute; the window "
               "shows that the view stopped instead of loading the page again\n",
               termination_reason(reason), kReloadsPerWindow);
  view.show_stopped(view.stored_appearance());
}

void PageView::show_stopped(const StoredAppearance& stored) {
  stopped_ = true;
  // On the page's background, in the page's text colour: the stored theme, not the desktop's.
  paint_page_background(WEBKIT_WEB_VIEW(view_), background_, stored);
  GtkWidget* label = gtk_label_new(std::string(view_stopped_message(stored.language)).c_str());
  paint_text(label, page_text(stored.theme, desktop_prefers_dark()));
  // A wrapped label takes all the width it is given: centred, it keeps the width of about 60
  // characters that it asks for, a readable line instead of one across the whole window.
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), kStoppedLineChars);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  GtkWidget* quit =
      gtk_button_new_with_label(std::string(view_stopped_quit_label(stored.language)).c_str());
  gtk_widget_set_halign(quit, GTK_ALIGN_CENTER);
  g_signal_connect(quit, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     const auto& hooks = static_cast<PageView*>(self)->hooks_;
                     if (hooks.quit) hooks.quit();
                   }),
                   this);
  constexpr int kSpacing = 16;
  GtkWidget* message = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
  gtk_widget_set_halign(message, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(message, GTK_ALIGN_CENTER);
  gtk_container_set_border_width(GTK_CONTAINER(message), kSpacing);
  gtk_container_add(GTK_CONTAINER(message), label);
  gtk_container_add(GTK_CONTAINER(message), quit);
  gtk_widget_show_all(message);
  gtk_stack_add_named(GTK_STACK(stack_), message, kStoppedChild);
  gtk_stack_set_visible_child(GTK_STACK(stack_), message);
}

void PageView::serve(WebKitURISchemeRequest* request, gpointer self) {
  auto& view = *static_cast<PageView*>(self);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (uri.starts_with(kPageOrigin) && path.starts_with(kAnswerPath)) {
    view.serve_answer(request, path.substr(kAnswerPath.size()));
    return;
  }
  PageResponse page = uri.starts_with(kPageOrigin)
                          ? serve_page_file(path, view.context_.page_file)
                          : PageResponse{404, "text/plain; charset=utf-8", "Not Found"};
  const std::string content_type(page.content_type);
  view.finish(request, page.status, content_type.c_str(),
              OwnedBytes(bytes_owning(std::move(page.body))));
}

void PageView::serve_answer(WebKitURISchemeRequest* request, std::string_view key) {
  const auto it = fetched_.find(std::string(key));
  if (it == fetched_.end()) {
    finish(request, 404, "text/plain; charset=utf-8", OwnedBytes(bytes_owning("Not Found")));
    return;
  }
  OwnedBytes piece = std::move(it->second);
  fetched_.erase(it);
  finish(request, 200, "text/plain; charset=utf-8", std::move(piece));
}

void PageView::finish(WebKitURISchemeRequest* request, int status, const char* content_type,
                      OwnedBytes body) const {
  const auto length = static_cast<gint64>(g_bytes_get_size(body.get()));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body.get());
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy",
                              context_.content_security_policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

gboolean PageView::on_message(WebKitUserContentManager*, JSCValue* value,
                              WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<PageView*>(self)->take_message(value, reply);
  return TRUE;
}

void PageView::take_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  JSCContext* context = jsc_value_get_context(value);
  // The replies' JavaScript machine is kept for the view's life instead of being torn down and
  // built again around every call.
  if (reply_context_ == nullptr) reply_context_ = static_cast<JSCContext*>(g_object_ref(context));
  const char* page = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_));
  if (page == nullptr || !std::string_view(page).starts_with(kPageOrigin)) {
    return_frame(reply, context, frame_error("Commands are only available to the program's page"));
    return;
  }
  auto message = read_script_message(value);
  if (!message) {
    return_frame(reply, context, frame_error("Malformed command message"));
    return;
  }
  const CallId id = next_id_++;
  pending_.emplace(id, Pending{webkit_script_message_reply_ref(reply),
                               static_cast<JSCContext*>(g_object_ref(context)), documents_});
  hooks_.call(std::move(message->name), Payload(std::move(message->args)), id,
              std::move(message->save_as));
}

void PageView::reply(CallId id, Answer answer) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  const Pending pending = it->second;
  pending_.erase(it);
  // Nothing is left to fetch the pieces of an answer to a document that is gone.
  std::string frame = pending.document == documents_
                          ? frame_for_page(id, std::move(answer))
                          : frame_error("The page was left before the answer came");
  return_frame(pending.reply, pending.context, std::move(frame));
  webkit_script_message_reply_unref(pending.reply);
  g_object_unref(pending.context);
}

std::string PageView::frame_for_page(CallId id, Answer answer) {
  if (!answer.ok || answer.form != AnswerForm::text || answer.body.size() < kFetchedAnswerBytes) {
    return frame_answer(std::move(answer));
  }
  // The pieces share the text, which goes when the last of them has been served.
  const std::size_t size = answer.body.size();
  const OwnedBytes whole(bytes_owning(std::move(answer.body)));
  const std::string_view text(static_cast<const char*>(g_bytes_get_data(whole.get(), nullptr)),
                              size);
  std::string frame = R"({"fetch":[)";
  for (std::size_t begin = 0, number = 0; begin < size; ++number) {
    const std::size_t end = piece_end(text, begin);
    std::string key = std::to_string(id) + "/" + std::to_string(number);
    if (number > 0) frame.push_back(',');
    json::append_string(frame, std::string(kPageOrigin).append(kAnswerPath.substr(1)).append(key));
    fetched_.insert_or_assign(std::move(key),
                              OwnedBytes(g_bytes_new_from_bytes(whole.get(), begin, end - begin)));
    begin = end;
  }
  frame.append("]}");
  return frame;
}

void PageView::dispatch_event(std::string_view event, std::string_view payload_json) {
  if (stopped_) return;
  dispatch_page_event(WEBKIT_WEB_VIEW(view_), event, payload_json);
}

void PageView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // Committed, not started: a navigation that ends as a download, or not at all, leaves the
  // document in place.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& view = *static_cast<PageView*>(self);
  ++view.documents_;
  view.fetched_.clear();
}

gboolean PageView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  const Navigation verdict = uri != nullptr
                                 ? static_cast<PageView*>(self)->hooks_.navigate(uri, new_window)
                                 : Navigation::kRefuse;
  switch (verdict) {
    case Navigation::kLoad:
      webkit_policy_decision_use(decision);
      break;
    case Navigation::kRefuse:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

}  // namespace quorlane::shell::gtk
