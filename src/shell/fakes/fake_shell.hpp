#pragma once
// A scriptable shell for tests and the harness: no display, windows are records, the tray keeps
// its configuration, and the "user" is driven through methods (page calls, tray clicks, menu
// choices, close requests). Its loop is a task queue: run() serves it on the calling thread until
// exit; tests without a loop call drain() instead.
// Thread: call(), choose_files(), answers(), answer_of(), events() and the Shell's any-thread
// methods from any thread; the rest on the loop thread (the test thread when drain() is used).
// Locks: one mutex around the queue and the recorded answers and events; listeners run without it.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/shell.hpp"

namespace quorlane::shell {

class FakeShell final : public Shell {
 public:
  struct WindowState {
    bool visible = true;
    bool minimized = false;
    bool focused = false;
  };

  FakeShell() = default;

  // --- the page ---

  // Queues a page call for the loop thread and returns its id; with `save_as`, one whose answer
  // the page wants as a file under that name.
  CallId call(std::string command, Payload payload = json::Value::object(),
              std::optional<std::string> save_as = std::nullopt);
  // The user answers the page's file chooser with `paths` (see Shell::chosen_file).
  void choose_files(std::vector<std::filesystem::path> paths) {
    note_chosen_files(std::move(paths));
  }
  // The answer delivered for `id`, none while it is still pending.
  [[nodiscard]] std::optional<Answer> answer_of(CallId id) const;
  // Blocks until `id` has been answered (a loop must be running on another thread).
  [[nodiscard]] Answer wait_answer(CallId id);
  // Blocks until `id` has been answered and hands the answer over, keeping no copy; none when the
  // loop ended without answering it. For long-running drivers whose memory must stay bounded.
  [[nodiscard]] std::optional<Answer> take_answer(CallId id);
  // Names of the events delivered to the page so far, in order, and their payloads' JSON texts.
  [[nodiscard]] std::vector<std::string> events() const;
  [[nodiscard]] std::vector<std::string> event_payloads() const;
  // The page tries to go to `url`; what the shell makes of it.
  Navigation navigate(std::string_view url, bool new_window) {
    return handle_navigation(url, new_window);
  }
  // Called on the loop thread with every delivered answer or event (for the harness's transports).
  void set_answer_listener(std::function<void(CallId, const Answer&)> listener);
  void set_event_listener(std::function<void(std::string_view event)> listener);

  // --- the loop ---

  // Runs queued tasks on the calling thread until none is left (also tasks queued meanwhile).
  void drain();
  // The process receives a termination signal (SIGTERM, SIGINT). Thread: the loop thread.
  void signal_termination() { request_exit(); }
  // The code given to terminate_impl(), when exit() was asked for without a running loop.
  [[nodiscard]] std::optional<int> terminated_with() const { return terminated_with_; }
  // The context given to run().
  [[nodiscard]] const AppContext* context() const { return context_; }

  // --- windows ---

  void set_window(std::string_view label, WindowState state);
  void remove_window(std::string_view label);
  [[nodiscard]] std::optional<WindowState> window(std::string_view label) const;
  // Makes is_visible/is_minimized answer errors, or show/hide/unminimize/set_focus fail.
  void fail_window_queries(bool fail) { fail_queries_ = fail; }
  void fail_window_operations(bool fail) { fail_operations_ = fail; }
  // Window operations in the order they were asked for, "show main", "hide main",
  // "unminimize main", "focus main" (failed ones included).
  [[nodiscard]] const std::vector<std::string>& window_calls() const { return window_calls_; }
  // The user closes the window; true when it closed (no handler prevented it).
  bool request_close(std::string_view label);

  // --- tray ---

  [[nodiscard]] const std::optional<TrayConfig>& tray() const { return tray_; }
  void fail_tray(std::optional<std::string> error) { tray_error_ = std::move(error); }
  // The user acts on the tray; the registered handlers run on the calling thread.
  void tray_event(const TrayEvent& event);
  void choose_menu_item(std::string_view id);
  // PNG decoding: fails when told to, else decodes any bytes that start with the PNG signature.
  void fail_png_decoding(bool fail) { fail_png_ = fail; }
  void set_default_window_icon(std::optional<Image> icon) { default_icon_ = std::move(icon); }

 protected:
  Result<void> build_impl(const AppContext& context) override;
  int run_loop_impl() override;
  void quit_loop_impl(int code) override;
  void terminate_impl(int code) override { terminated_with_ = code; }
  void post_impl(std::function<void()> task) override;
  void deliver_answer_impl(CallId id, Answer answer) override;
  void deliver_event_impl(std::string_view event, std::string_view payload_json) override;
  Result<void> build_tray_impl(TrayConfig config) override;
  std::optional<Image> decode_png_impl(std::span<const std::uint8_t> png) override;
  std::optional<Image> default_window_icon_impl() override { return default_icon_; }
  bool has_window_impl(std::string_view label) override;
  Result<bool> is_visible_impl(std::string_view label) override;
  Result<bool> is_minimized_impl(std::string_view label) override;
  Result<void> show_impl(std::string_view label) override;
  Result<void> hide_impl(std::string_view label) override;
  Result<void> unminimize_impl(std::string_view label) override;
  Result<void> set_focus_impl(std::string_view label) override;

 private:
  std::optional<std::function<void()>> next_task(bool wait);
  Result<bool> query(std::string_view label, bool WindowState::*field);
  Result<void> change(std::string_view label, std::string_view verb,
                      void (*apply)(WindowState& window));

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  struct Task {
    std::function<void()> run;
    // Posted by the loop thread after exit was asked for: the exiting task's own answer or
    // events, which are still delivered once the loop has stopped.
    bool on_the_way_out = false;
  };
  std::deque<Task> queue_;
  std::thread::id loop_thread_;
  std::optional<int> quit_code_;
  bool loop_ended_ = false;  // run() has returned: no queued call will be answered any more
  CallId next_id_ = 1;
  std::map<CallId, Answer> answers_;
  std::vector<std::string> events_;
  std::vector<std::string> event_payloads_;
  std::function<void(CallId, const Answer&)> answer_listener_;
  std::function<void(std::string_view)> event_listener_;

  const AppContext* context_ = nullptr;
  std::optional<int> terminated_with_;
  std::map<std::string, WindowState, std::less<>> windows_;
  bool fail_queries_ = false;
  bool fail_operations_ = false;
  std::vector<std::string> window_calls_;
  std::optional<TrayConfig> tray_;
  std::optional<std::string> tray_error_;
  bool fail_png_ = false;
  std::optional<Image> default_icon_;
};

}  // namespace quorlane::shell
