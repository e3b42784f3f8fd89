#pragma once
// The WebKit view of window "main": serves the embedded page files on the program's own scheme
// with the context's security policy, carries page calls in through the script-message handler
// "quorlane" (each answered once through its reply), runs the event dispatch script, asks the
// shell before any navigation, cancels every download (the program writes the page's files
// itself), and keeps the view's own storage (site data, cache) in the context's web storage
// folder. Each load paints the stored theme from the first frame. When the web process ends, the
// reason goes to standard error and the page loads again, at most three times within any minute;
// after that the view shows, in the stored language, that it stopped and how to restart the
// program.
// Thread: the GTK main thread.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/clock.hpp"
#include "shell/app_context.hpp"
#include "shell/reload_budget.hpp"
#include "shell/shell.hpp"

namespace quorlane::shell::gtk {

struct PageViewHooks {
  // A page call, with the id its answer will carry, and the file name when the page wants its
  // answer saved as a file.
  std::function<void(std::string command, Payload payload, CallId id,
                     std::optional<std::string> save_as)>
      call;
  // What to do with a move of the page (or a new window) to `url`.
  std::function<Navigation(std::string_view url, bool new_window)> navigate;
  // Quits the program as the user's quit does: pressed under the message that the view stopped.
  std::function<void()> quit;
  // The user chose these files in the page's file chooser; the page hears of them afterwards.
  std::function<void(std::vector<std::filesystem::path> paths)> chosen;
};

class PageView {
 public:
  // Creates the view and starts loading the context's window address from the page files.
  // `clock` (its monotonic reading) spaces the reloads after the web process ended.
  PageView(const AppContext& context, PageViewHooks hooks,
           const Clock& clock = SystemClock::instance());
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // What goes into the window: the web view, or the message that it stopped.
  [[nodiscard]] GtkWidget* widget() const { return stack_; }
  [[nodiscard]] WebKitWebView* web_view() const { return WEBKIT_WEB_VIEW(view_); }
  // Answers page call `id`; an unknown id (already answered) is ignored.
  void reply(CallId id, Answer answer);
  // Delivers an event to the page's listeners.
  void dispatch_event(std::string_view event, std::string_view payload_json);

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  // The theme, palette and language stored at this moment (the defaults without a store).
  [[nodiscard]] StoredAppearance stored_appearance() const;
  // Loads the window's address in the stored theme, palette and language of this moment.
  void load_page();
  // Replaces the view by the message that it stopped and a button that quits, in the stored
  // language, on the page's background with the page's text colour.
  void show_stopped(const StoredAppearance& stored);
  void take_message(JSCValue* value, WebKitScriptMessageReply* reply);
  struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
  };
  using OwnedBytes = std::unique_ptr<GBytes, BytesUnref>;

  void serve_answer(WebKitURISchemeRequest* request, std::string_view key);
  void finish(WebKitURISchemeRequest* request, int status, const char* content_type,
              OwnedBytes body) const;
  // The frame that goes back for call `id`: the answer itself, or where the page fetches the
  // text of a large text answer.
  std::string frame_for_page(CallId id, Answer answer);

  struct Pending {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    std::uint64_t document;  // `documents_` when the call was made
  };

  const AppContext& context_;
  PageViewHooks hooks_;
  const Clock& clock_;
  GtkWidget* stack_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkCssProvider* background_ = nullptr;  // the stack's background: the page's, until it stopped
  GdkRGBA background_colour_{};           // the page's background colour
  WebKitUserContentManager* content_ = nullptr;
  // The script that hands the stored appearance to the document being loaded.
  WebKitUserScript* appearance_script_ = nullptr;
  ReloadBudget reloads_;
  bool stopped_ = false;
  std::unordered_map<CallId, Pending> pending_;
  // The pieces of large text answers waiting for the page to fetch them, by "<call id>/<number>".
  std::unordered_map<std::string, OwnedBytes> fetched_;
  // Documents the view has shown: an answer to a document that is gone leaves no pieces behind,
  // and the pieces a document left unread go with it.
  std::uint64_t documents_ = 0;
  JSCContext* reply_context_ = nullptr;  // one reference, never released
  CallId next_id_ = 1;
};

}  // namespace quorlane::shell::gtk
