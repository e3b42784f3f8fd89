#pragma once
// The web-view shell: window "main" with its page, the tray icon and menu, managed state and the
// event loop on the main thread. The public methods hold the rules every backend shares (framing of
// answers and events, the hop to the loop thread, "Command <name> not found", the once-only setup
// step, the exit events); the protected `*_impl` hooks do the platform work. src/shell/gtk/ fills
// them in the program, src/shell/fakes/ in the tests and the harness.
// Thread: `answer()`, `emit()`, `post()`, `state()` and `chosen_file()` from any thread;
// registration (`manage()`, `set_command_handler()`, `set_setup()`) before `run()`; everything else
// on the loop thread.
// Locks: one of its own around the files the user chose, held for a copy of a path at most;
// answers and events reach the backend only through `post_impl()`.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "common/event_sink.hpp"
#include "common/json_reader.hpp"
#include "common/result.hpp"

namespace quorlane::platform {
class UrlOpener;
}

namespace quorlane::shell {

struct AppContext;
class Shell;

// Where the page files are served from inside the program: the scheme and its one host.
inline constexpr std::string_view kPageScheme = "quorlane";
inline constexpr std::string_view kPageOrigin = "quorlane://app/";
// The window that shows the page.
inline constexpr std::string_view kMainWindow = "main";

// What the window does with a navigation the page starts.
enum class Navigation {
  kLoad,    // load it in the window
  kRefuse,  // stay where it is
};

// Identifies one page call until it is answered.
using CallId = std::uint64_t;
// What a page call carries: a JSON value (the page always sends an object), or raw bytes. The
// value is read with json::parse_strict, which keeps members in written order and repeated keys,
// so that argument records can refuse them.
using Bytes = std::vector<std::uint8_t>;
using Payload = std::variant<json::Value, Bytes>;

// What a successful answer's body holds: the result's JSON text, or one plain text that the page
// receives as a JSON string. A large text (a backup, a CSV export) travels as it stands, so that
// no escaped copy of it is ever made unless a backend writes it into a frame.
enum class AnswerForm : std::uint8_t { json, text };

// An answer as it travels to the page: `body` is the result in its `form` when `ok`, else the
// error text written as a JSON string.
struct Answer {
  bool ok = false;
  std::string body;
  AnswerForm form = AnswerForm::json;
};

// The wire form the page reads: {"ok":<json>} or {"err":<json>}, a text answer written as a JSON
// string. A JSON answer is framed in its own buffer, so that an answer handed over (moved) is not
// copied.
[[nodiscard]] std::string frame_answer(Answer answer);

// A page call whose text answer the page wants as a file: the program writes it into the Downloads
// folder itself instead of sending it to the page (see Shell::handle_call).
struct SaveAs {
  std::string suggested;  // the file name the page suggests
  std::chrono::steady_clock::time_point called_at;
};

// The one-shot means to answer a page call. Movable, usable from any thread; only the first answer
// counts. A responder that is dropped unanswered leaves the page's call pending.
class Responder {
 public:
  Responder(Responder&& other) noexcept;
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  [[nodiscard]] CallId id() const { return id_; }
  // Answers with the result in `form`, or rejects the call with the error text. For a call saved
  // as a file, a text result is written on the calling thread first (Shell::handle_call).
  void answer(Result<std::string> result, AnswerForm form = AnswerForm::json);

 private:
  friend class Shell;
  Responder(Shell& shell, CallId id, std::optional<SaveAs> save_as)
      : shell_(&shell), id_(id), save_as_(std::move(save_as)) {}

  Shell* shell_;
  CallId id_;
  std::optional<SaveAs> save_as_;
};

// One page call as the command handler receives it. `app` is the application handle: the shell
// itself, which also holds the managed state.
struct CommandRequest {
  std::string command;
  Payload payload;
  Shell* app;
  Responder responder;
};

// Takes a page call on the loop thread. Returns true when the name is its own; it then answers
// through `request.responder`, at once or later from any thread (it may move the request away).
// Returns false, leaving the request untouched, for any other name.
using CommandHandler = std::function<bool(CommandRequest& request)>;

// The setup step, run once on the loop thread before the first event is served. An error is fatal.
using SetupStep = std::function<Result<void>(Shell& app)>;

// The loop's exit events: ExitRequested when an exit has been asked for (the loop still runs),
// Exit when the loop has ended.
enum class RunEvent { ExitRequested, Exit };
using RunEventCallback = std::function<void(Shell& app, RunEvent event)>;

// An image as pixel rows: width x height pixels of 4 bytes (red, green, blue, alpha).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Tray menu entry; items carry no keyboard accelerator.
struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

// What the tray host reports of the pointer; `button` and `state` mean something for clicks only
// (a double click has no state: it is reported as Down).
struct TrayEvent {
  TrayEventKind kind = TrayEventKind::Click;
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Up;
};

// The tray icon. The backend opens `menu` on a right click by itself, and on a left click too
// when `menu_on_left_click`; the handlers run on the loop thread.
struct TrayConfig {
  std::vector<MenuItem> menu;
  bool menu_on_left_click = false;
  std::string tooltip;
  std::optional<Image> icon;
  std::function<void(Shell& app, std::string_view item_id)> on_menu;
  std::function<void(Shell& app, const TrayEvent& event)> on_tray;
};

// Handed to a close handler: calling prevent() keeps the window from closing.
class CloseRequest {
 public:
  void prevent() { prevented_ = true; }
  [[nodiscard]] bool prevented() const { return prevented_; }

 private:
  bool prevented_ = false;
};
using CloseHandler = std::function<void(CloseRequest& request)>;

class Shell : public EventSink {
 public:
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  ~Shell() override = default;

  // --- registration, before run() ---

  // Puts one value under managed state, found again by its type. A second value of the same type
  // is a programming error: the process ends with a message.
  template <typename T>
  void manage(std::shared_ptr<T> value) {
    manage_erased(std::type_index(typeid(T)), std::move(value));
  }
  // The managed value of type T, or null when none was put there. Thread: any, after registration.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> state() const {
    auto it = managed_.find(std::type_index(typeid(T)));
    return it == managed_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  void set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }
  // The opener behind the page's own "plugin:opener|open_url" call (argument `url`) and behind
  // links that would take the page away from its files. Not owned; lives as long as the shell.
  void set_url_opener(platform::UrlOpener* opener) { opener_ = opener; }
  void set_setup(SetupStep step) { setup_ = std::move(step); }
  // How the program ends when the backend's own exit request comes (a termination signal): as
  // the user's quit does. Without one, such a request is exit(0). Thread: the loop thread.
  void set_quit_handler(std::function<void(Shell& app)> handler) {
    quit_handler_ = std::move(handler);
  }

  // Builds window "main" from the context, runs the setup step, then the event loop until exit()
  // or the backend's own exit request; reports ExitRequested and Exit to `on_event`. Returns the
  // exit code. A failed build or setup step writes its fatal text to standard error
  // ("Failed to setup app: " and the error for the setup step) and returns 101 without running
  // the loop. Thread: the main thread, once.
  [[nodiscard]] int run(const AppContext& context, RunEventCallback on_event);

  // --- any thread ---

  // Answers page call `id` with a result in `form` or an error text; delivered on the loop thread.
  void answer(CallId id, Result<std::string> result, AnswerForm form = AnswerForm::json);
  // Sends the event with a null payload to the page, on the loop thread; errors are dropped.
  // While window "main" is hidden the event is dropped: nothing there can show it, and showing
  // the window sends its own catch-up event (emit_on_showing).
  void emit(std::string_view event) final;
  // Sends the event whatever the window's state: the catch-up as window "main" is shown.
  void emit_on_showing(std::string_view event);
  // Runs `task` on the loop thread later.
  void post(std::function<void()> task) { post_impl(std::move(task)); }
  // The file called `name` (its last path component, exactly) among those the user chose the last
  // time they chose files in the page's file chooser; none when there is no such file. The page
  // names a file it was given by that chooser, and the program reads the file itself.
  [[nodiscard]] std::optional<std::filesystem::path> chosen_file(std::string_view name) const;
  // Whether the event loop runs (between the start of run()'s loop and its end).
  [[nodiscard]] bool looping() const { return looping_; }

  // --- loop thread ---

  // Asks the loop to end with `code`: reports ExitRequested, then the loop ends and run() reports
  // Exit and returns `code`. When no loop runs, the backend cleans up and ends the process.
  void exit(int code);

  // Builds the tray icon; the shell keeps it for the life of the application.
  [[nodiscard]] Result<void> build_tray(TrayConfig config) {
    return build_tray_impl(std::move(config));
  }
  // Decodes PNG bytes; none when they are not a PNG the backend can read.
  [[nodiscard]] std::optional<Image> decode_png(std::span<const std::uint8_t> png) {
    return decode_png_impl(png);
  }
  // The default window icon from the application context, if it has one.
  [[nodiscard]] std::optional<Image> default_window_icon() { return default_window_icon_impl(); }

  // Window operations by label. A label without a window answers false or an error.
  [[nodiscard]] bool has_window(std::string_view label) { return has_window_impl(label); }
  [[nodiscard]] Result<bool> is_visible(std::string_view label) { return is_visible_impl(label); }
  [[nodiscard]] Result<bool> is_minimized(std::string_view label) {
    return is_minimized_impl(label);
  }
  [[nodiscard]] Result<void> show(std::string_view label) { return show_impl(label); }
  [[nodiscard]] Result<void> hide(std::string_view label) { return hide_impl(label); }
  [[nodiscard]] Result<void> unminimize(std::string_view label) { return unminimize_impl(label); }
  [[nodiscard]] Result<void> set_focus(std::string_view label) { return set_focus_impl(label); }
  // Registers a handler for the window's close requests (close button, window manager).
  void on_close_requested(std::string_view label, CloseHandler handler);

 protected:
  Shell() = default;

  // --- called by backends on the loop thread ---

  // A page called `command`: "plugin:opener|open_url", "open_download_folder" (the folder the
  // page's files are saved in, shown in the file manager) and "save_file" (a file the page made,
  // such as a picture, its bytes in the argument `base64`, saved under `save_as`) are the shell's
  // own; every other name goes to the command handler, or is rejected with "Command <name> not
  // found" when it is not taken.
  // With `save_as` the page wants the answer as a file: a text answer is saved into the Downloads
  // folder under that name made safe and numbered (save_text_download), on the thread that
  // answers, and never travels to the page; the page hears "file-saved" or "file-save-failed" and
  // then the answer null. An error is answered as it is, and a JSON answer is refused as no file.
  void handle_call(std::string command, Payload payload, CallId id,
                   std::optional<std::string> save_as = std::nullopt);
  // Writes, for each file saved for the page, its name, the command's own time and the time to the
  // written file on standard error (a measuring aid, off unless a backend turns it on before
  // run()).
  void trace_saved_files(bool on) { trace_saved_files_ = on; }
  // The page is about to navigate to `url` (in a new window when `new_window`). kLoad only for a
  // same-window move within kPageOrigin. Anything else is refused, and an address the URL opener
  // accepts is handed to it instead, so a remote page never loads inside the program. The page's
  // files never go as downloads: the shell writes them itself (handle_call).
  [[nodiscard]] Navigation handle_navigation(std::string_view url, bool new_window);
  // The window asks to close; true when it may close (no handler prevented it). A window that
  // closes ends the application as exit(0) does.
  [[nodiscard]] bool handle_close_request(std::string_view label);
  // The backend's own way out (a termination signal): the quit handler when one is set, else
  // exit(0).
  void request_exit();
  // The user chose `paths` in the page's file chooser, before the page is told: they replace the
  // files of the last choice. Thread: any.
  void note_chosen_files(std::vector<std::filesystem::path> paths);

  // --- hooks ---

  // Creates the windows of the context and loads their pages; the loop is not running yet.
  virtual Result<void> build_impl(const AppContext& context) = 0;
  // Runs the loop on the calling thread until quit_loop_impl(); returns the code given to it.
  virtual int run_loop_impl() = 0;
  virtual void quit_loop_impl(int code) = 0;
  // Cleans up and ends the process with `code` (exit() when no loop runs).
  virtual void terminate_impl(int code) = 0;
  // Queues `task` for the loop thread. Thread: any.
  virtual void post_impl(std::function<void()> task) = 0;
  // Hands an answer (which it may take over) or an event (name and payload JSON) to the page.
  // Thread: loop.
  virtual void deliver_answer_impl(CallId id, Answer answer) = 0;
  virtual void deliver_event_impl(std::string_view event, std::string_view payload_json) = 0;
  virtual Result<void> build_tray_impl(TrayConfig config) = 0;
  virtual std::optional<Image> decode_png_impl(std::span<const std::uint8_t> png) = 0;
  virtual std::optional<Image> default_window_icon_impl() = 0;
  virtual bool has_window_impl(std::string_view label) = 0;
  virtual Result<bool> is_visible_impl(std::string_view label) = 0;
  virtual Result<bool> is_minimized_impl(std::string_view label) = 0;
  virtual Result<void> show_impl(std::string_view label) = 0;
  virtual Result<void> hide_impl(std::string_view label) = 0;
  virtual Result<void> unminimize_impl(std::string_view label) = 0;
  virtual Result<void> set_focus_impl(std::string_view label) = 0;

 private:
  friend class Responder;
  void manage_erased(std::type_index type, std::shared_ptr<void> value);
  [[nodiscard]] Result<std::string> open_url(const Payload& payload);
  [[nodiscard]] Result<std::string> open_download_folder();
  // The answer of a call saved as a file (Responder::answer). Thread: any.
  void answer_saved(CallId id, const SaveAs& save_as, Result<std::string> result, AnswerForm form);

  std::unordered_map<std::type_index, std::shared_ptr<void>> managed_;
  CommandHandler handler_;
  platform::UrlOpener* opener_ = nullptr;
  SetupStep setup_;
  std::function<void(Shell& app)> quit_handler_;
  RunEventCallback on_event_;
  std::unordered_map<std::string, std::vector<CloseHandler>> close_handlers_;
  std::atomic<bool> looping_ = false;
  bool exit_requested_ = false;
  bool trace_saved_files_ = false;
  mutable std::mutex chosen_mutex_;
  std::vector<std::filesystem::path> chosen_files_;  // guarded by chosen_mutex_
};

}  // namespace quorlane::shell
