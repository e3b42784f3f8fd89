/*
 * Implements Shell with one GTK toplevel window holding the page view, driven by gtk_main on the
 * calling thread. build_impl makes the window from the context's WindowConfig and routes the
 * page's calls, navigations, exit requests and file choices into the Shell base. It also hooks the
 * delete, window-state and destroy signals and SIGTERM and SIGINT. Window queries and operations
 * go through has_window_impl, which accepts only the context's window label, and only while the
 * widget lives. quit_loop_impl stores the exit code, which run_loop_impl returns once gtk_main
 * ends.
 */
#include "shell/gtk/gtk_shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "shell/app_context.hpp"
#include "shell/gtk/compat.hpp"
#include "shell/gtk/page_view.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "shell/gtk/web_process_environment.hpp"

namespace quorlane::shell::gtk {

namespace {

// Views the string's bytes without copying; the span is valid only while the string stays
// unchanged.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class GtkShell final : public Shell {
 public:
  // Tests and benchmarks of the whole program watch the page's calls through this trace: the
  // command names only, and the files saved for the page, on standard error, when
  // QUORLANE_TEST_TRACE_CALLS is set.
  GtkShell() : trace_calls_(std::getenv("QUORLANE_TEST_TRACE_CALLS") != nullptr) {
    // The variable is read once, at construction; setting it later has no effect on either trace.
    trace_saved_files(trace_calls_);
  }

 protected:
  Result<void> build_impl(const AppContext& context) override;
  int run_loop_impl() override;
  void quit_loop_impl(int code) override;
  // Ends the process at once with the code, without returning through the main loop.
  void terminate_impl(int code) override { std::exit(code); }
  void post_impl(std::function<void()> task) override { post_to_main_loop(std::move(task)); }
  void deliver_answer_impl(CallId id, Answer answer) override;
  void deliver_event_impl(std::string_view event, std::string_view payload_json) override;
  Result<void> build_tray_impl(TrayConfig config) override;
  std::optional<Image> decode_png_impl(std::span<const std::uint8_t> png) override {
    return decode_png_bytes(png);
  }
  std::optional<Image> default_window_icon_impl() override;
  bool has_window_impl(std::string_view label) override;
  Result<bool> is_visible_impl(std::string_view label) override;
  Result<bool> is_minimized_impl(std::string_view label) override;
  Result<void> show_impl(std::string_view label) override;
  Result<void> hide_impl(std::string_view label) override;
  Result<void> unminimize_impl(std::string_view label) override;
  Result<void> set_focus_impl(std::string_view label) override;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_signal(gpointer self);
  // Runs `operation` on the window called `label`, or fails when there is none.
  Result<void> act(std::string_view label, void (*operation)(GtkWindow*));

  const AppContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::unique_ptr<PageView> page_;
  const bool trace_calls_;
  // Mirrors the last window-state event and stays false until the first one arrives.
  bool minimized_ = false;
  // Set by quit_loop_impl and returned by run_loop_impl; it stays 0 unless a quit was asked for.
  int exit_code_ = 0;
};

Result<void> GtkShell::build_impl(const AppContext& context) {
  context_ = &context;
  g_set_application_name(context.product_name.c_str());
  const WindowConfig& config = context.window;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(config.width),
                              static_cast<int>(config.height));
  // GTK reads only the minimum size of these hints (GDK_HINT_MIN_SIZE), never the zeroed gravity.
  GdkGeometry hints{};  // NOLINT(bugprone-invalid-enum-default-initialization)
  hints.min_width = static_cast<int>(config.min_width);
  hints.min_height = static_cast<int>(config.min_height);
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, config.resizable);
  if (config.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // Called after context_ is set, so the icon decodes from the context's PNG bytes; a missing or
  // undecodable icon leaves GTK's default.
  if (auto icon = default_window_icon_impl()) {
    GdkPixbuf* pixbuf = pixbuf_from_image(*icon);
    gtk_window_set_icon(window, pixbuf);
    gtk_window_set_default_icon(pixbuf);
    // Both setters take their own references, so ours is dropped at once.
    g_object_unref(pixbuf);
  }
  page_ = std::make_unique<PageView>(
      context, PageViewHooks{[this](std::string command, Payload payload, CallId id,
                                    std::optional<std::string> save_as) {
                               if (trace_calls_) {
                                 std::fprintf(stderr, "page call: %s\n", command.c_str());
                               }
                               handle_call(std::move(command), std::move(payload), id,
                                           std::move(save_as));
                             },
                             [this](std::string_view url, bool new_window) {
                               return handle_navigation(url, new_window);
                             },
                             [this] { request_exit(); },
                             [this](std::vector<std::filesystem::path> paths) {
                               note_chosen_files(std::move(paths));
                             }});
  gtk_container_add(GTK_CONTAINER(window_), page_->widget());
  // The handlers get `this` as a raw pointer, so the shell must outlive the window and the signal
  // sources.
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkShell::on_delete), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkShell::on_window_state), this);
  // Clears window_ when GTK destroys the window, so has_window_impl then reports no window and
  // each later query or operation fails.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<GtkShell*>(self)->window_ = nullptr;
                   }),
                   this);
  // show_all realises the window and all its children first; a hidden config then hides only the
  // toplevel, so a later show brings up a page already built.
  gtk_widget_show_all(window_);
  if (!config.visible) gtk_widget_hide(window_);
  // Presenting would show the window, so it happens only when the config wants the window visible.
  if (config.focused && config.visible) gtk_window_present(window);
  // The signal sources stay installed; on_signal returns G_SOURCE_CONTINUE, so a second signal
  // asks for the exit again.
  g_unix_signal_add(SIGTERM, &GtkShell::on_signal, this);
  g_unix_signal_add(SIGINT, &GtkShell::on_signal, this);
  return {};
}

int GtkShell::run_loop_impl() {
  gtk_main();
  return exit_code_;
}

void GtkShell::quit_loop_impl(int code) {
  exit_code_ = code;
  // gtk_main_quit is called only inside a running gtk_main; without a loop, only the code is kept.
  if (gtk_main_level() > 0) gtk_main_quit();
}

void GtkShell::deliver_answer_impl(CallId id, Answer answer) {
  // Answers and events are dropped while no page view exists, that is, before build_impl.
  if (page_) page_->reply(id, std::move(answer));
}

void GtkShell::deliver_event_impl(std::string_view event, std::string_view payload_json) {
  if (page_) page_->dispatch_event(event, payload_json);
}

Result<void> GtkShell::build_tray_impl(TrayConfig config) {
  return build_tray_icon(std::move(config), *this);
}

std::optional<Image> GtkShell::default_window_icon_impl() {
  if (context_ == nullptr) return std::nullopt;
  // Decoded anew on each call from the context's PNG bytes; none before build_impl sets the
  // context.
  return decode_png_bytes(bytes_of(context_->window_icon_png));
}

gboolean GtkShell::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // Returning TRUE stops GTK from destroying the window, so the window closes only when
  // handle_close_request answers true.
  return shell->handle_close_request(shell->context_->window.label) ? FALSE : TRUE;
}

gboolean GtkShell::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  static_cast<GtkShell*>(self)->minimized_ =
      (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

gboolean GtkShell::on_signal(gpointer self) {
  static_cast<GtkShell*>(self)->request_exit();
  return G_SOURCE_CONTINUE;
}

bool GtkShell::has_window_impl(std::string_view label) {
  // The context's label is the only one known; any other label, or any label before build or after
  // destroy, has no window.
  return window_ != nullptr && context_ != nullptr && label == context_->window.label;
}

Result<void> GtkShell::act(std::string_view label, void (*operation)(GtkWindow*)) {
  if (!has_window_impl(label)) return fail("window not found: " + std::string(label));
  operation(GTK_WINDOW(window_));
  return {};
}

Result<bool> GtkShell::is_visible_impl(std::string_view label) {
  if (!has_window_impl(label)) return fail("window not found: " + std::string(label));
  // This is the widget's visible flag, not whether the window is on screen.
  return gtk_widget_get_visible(window_) != 0;
}

Result<bool> GtkShell::is_minimized_impl(std::string_view label) {
  if (!has_window_impl(label)) return fail("window not found: " + std::string(label));
  return minimized_;
}

Result<void> GtkShell::show_impl(std::string_view label) {
  return act(label, [](GtkWindow* w) { gtk_widget_show(GTK_WIDGET(w)); });
}

Result<void> GtkShell::hide_impl(std::string_view label) {
  return act(label, [](GtkWindow* w) { gtk_widget_hide(GTK_WIDGET(w)); });
}

Result<void> GtkShell::unminimize_impl(std::string_view label) {
  return act(label, [](GtkWindow* w) { gtk_window_deiconify(w); });
}

Result<void> GtkShell::set_focus_impl(std::string_view label) {
  // Focus is given by presenting, which also shows and raises the window.
  return act(label, [](GtkWindow* w) { gtk_window_present(w); });
}

}  // namespace

Result<std::unique_ptr<Shell>> make_gtk_shell() {
  // The program name is set before GTK is initialised, so GTK picks it up.
  g_set_prgname("quorlane");
  choose_web_process_environment();
  // gtk_init_check returns false instead of aborting when no display opens, so the failure becomes
  // an error result.
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail("cannot open the display; set DISPLAY to an X11 display");
  }
  return std::make_unique<GtkShell>();
}

}  // namespace quorlane::shell::gtk
