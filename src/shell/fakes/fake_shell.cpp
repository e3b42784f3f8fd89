/*
 * Runs the shell's hooks in memory. A mutex-guarded task queue stands for the event loop, and
 * windows are a map of visibility, minimized and focus flags. Answers and events are recorded so
 * callers can inspect them or wait on them. call posts a task that runs handle_call on the loop,
 * and deliver_answer_impl stores the answer under its CallId for the waiting methods. After
 * quit_loop_impl, the loop runs only tasks that the loop thread posted after the quit, then wakes
 * every waiter.
 */
#include "shell/fakes/fake_shell.hpp"

#include <algorithm>
#include <array>

namespace quorlane::shell {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

}  // namespace

CallId FakeShell::call(std::string command, Payload payload, std::optional<std::string> save_as) {
  CallId id = 0;
  {
    std::lock_guard lock(mutex_);
    // Ids are handed out under the lock, so concurrent callers each get a distinct one.
    id = next_id_++;
  }
  post_impl([this, id, command = std::move(command), payload = std::move(payload),
             save_as = std::move(save_as)]() mutable {
    handle_call(std::move(command), std::move(payload), id, std::move(save_as));
  });
  return id;
}

std::optional<Answer> FakeShell::answer_of(CallId id) const {
  std::lock_guard lock(mutex_);
  auto it = answers_.find(id);
  if (it == answers_.end()) return std::nullopt;
  // Returns a copy and leaves the answer stored.
  return it->second;
}

Answer FakeShell::wait_answer(CallId id) {
  std::unique_lock lock(mutex_);
  // This wait has no other way out: if no answer for `id` is ever delivered, it never returns. The
  // answer stays stored.
  changed_.wait(lock, [&] { return answers_.contains(id); });
  return answers_.at(id);
}

std::optional<Answer> FakeShell::take_answer(CallId id) {
  std::unique_lock lock(mutex_);
  // Also wakes when the loop has ended; extract then finds no node for an unanswered id, and none
  // is returned.
  changed_.wait(lock, [&] { return answers_.contains(id) || loop_ended_; });
  auto node = answers_.extract(id);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

std::vector<std::string> FakeShell::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> FakeShell::event_payloads() const {
  std::lock_guard lock(mutex_);
  return event_payloads_;
}

void FakeShell::set_answer_listener(std::function<void(CallId, const Answer&)> listener) {
  answer_listener_ = std::move(listener);
}

void FakeShell::set_event_listener(std::function<void(std::string_view)> listener) {
  event_listener_ = std::move(listener);
}

std::optional<std::function<void()>> FakeShell::next_task(bool wait) {
  std::unique_lock lock(mutex_);
  // drain passes false and gets only what is already queued. Once a quit code is set, no task is
  // handed out even when some are queued.
  if (wait) changed_.wait(lock, [&] { return !queue_.empty() || quit_code_.has_value(); });
  if (queue_.empty() || quit_code_) return std::nullopt;
  auto task = std::move(queue_.front().run);
  queue_.pop_front();
  return task;
}

void FakeShell::drain() {
  while (auto task = next_task(false)) (*task)();
}

Result<void> FakeShell::build_impl(const AppContext& context) {
  // Only the address is kept, so `context` must outlive its use here; the window starts
  // unminimized.
  context_ = &context;
  set_window(context.window.label,
             WindowState{context.window.visible, false, context.window.focused});
  return {};
}

int FakeShell::run_loop_impl() {
  {
    std::lock_guard lock(mutex_);
    loop_thread_ = std::this_thread::get_id();
  }
  while (auto task = next_task(true)) (*task)();
  // After the quit, only tasks marked on_the_way_out run, in queue order; other queued tasks are
  // left undone.
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      const auto it = std::find_if(queue_.begin(), queue_.end(),
                                   [](const Task& t) { return t.on_the_way_out; });
      if (it == queue_.end()) break;
      task = std::move(it->run);
      queue_.erase(it);
    }
    task();
  }
  std::lock_guard lock(mutex_);
  loop_ended_ = true;
  changed_.notify_all();
  // The first loop ends only when next_task(true) finds a quit code, so quit_code_ holds a value
  // here.
  return *quit_code_;
}

void FakeShell::quit_loop_impl(int code) {
  std::lock_guard lock(mutex_);
  quit_code_ = code;
  changed_.notify_all();
}

void FakeShell::post_impl(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  // A task posted by the loop thread after the quit, such as one that a finishing task schedules,
  // is marked to run in the final pass; posts from other threads are not marked.
  const bool on_the_way_out = quit_code_.has_value() && std::this_thread::get_id() == loop_thread_;
  queue_.push_back(Task{std::move(task), on_the_way_out});
  changed_.notify_all();
}

void FakeShell::deliver_answer_impl(CallId id, Answer answer) {
  // The listener sees the answer before it is kept: a waiting taker may take it away at once.
  if (answer_listener_) answer_listener_(id, answer);
  std::lock_guard lock(mutex_);
  // insert_or_assign means a second answer for the same id replaces the first.
  answers_.insert_or_assign(id, std::move(answer));
  changed_.notify_all();
}

void FakeShell::deliver_event_impl(std::string_view event, std::string_view payload_json) {
  {
    std::lock_guard lock(mutex_);
    events_.emplace_back(event);
    event_payloads_.emplace_back(payload_json);
  }
  // The listener runs after the lock is released, so it may call events() without blocking.
  if (event_listener_) event_listener_(event);
}

Result<void> FakeShell::build_tray_impl(TrayConfig config) {
  if (tray_error_) return fail(*tray_error_);
  tray_ = std::move(config);
  return {};
}

std::optional<Image> FakeShell::decode_png_impl(std::span<const std::uint8_t> png) {
  if (fail_png_ || png.size() < kPngSignature.size() ||
      !std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin())) {
    return std::nullopt;
  }
  // Any input that starts with the signature decodes to the same 1x1 image; fail_png_ forces none.
  return Image{1, 1, {0, 0, 0, 255}};
}

void FakeShell::set_window(std::string_view label, WindowState state) {
  windows_.insert_or_assign(std::string(label), state);
}

void FakeShell::remove_window(std::string_view label) {
  if (auto it = windows_.find(label); it != windows_.end()) windows_.erase(it);
}

std::optional<FakeShell::WindowState> FakeShell::window(std::string_view label) const {
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

bool FakeShell::request_close(std::string_view label) {
  if (!has_window_impl(label)) return false;
  // The window is removed only when handle_close_request agrees to close; an unknown label returns
  // false without asking it.
  const bool closes = handle_close_request(label);
  if (closes) remove_window(label);
  return closes;
}

void FakeShell::tray_event(const TrayEvent& event) {
  if (tray_ && tray_->on_tray) tray_->on_tray(*this, event);
}

void FakeShell::choose_menu_item(std::string_view id) {
  if (tray_ && tray_->on_menu) tray_->on_menu(*this, id);
}

bool FakeShell::has_window_impl(std::string_view label) { return windows_.contains(label); }

Result<bool> FakeShell::query(std::string_view label, bool WindowState::*field) {
  auto it = windows_.find(label);
  // A missing window is reported before fail_queries_ is checked; `field` picks which flag is
  // read.
  if (it == windows_.end()) return fail("window not found");
  if (fail_queries_) return fail("window query failed");
  return it->second.*field;
}

Result<void> FakeShell::change(std::string_view label, std::string_view verb,
                               void (*apply)(WindowState& window)) {
  // The call is recorded as "verb label", such as "hide main", even when it then fails.
  window_calls_.push_back(std::string(verb) + " " + std::string(label));
  auto it = windows_.find(label);
  if (it == windows_.end()) return fail("window not found");
  if (fail_operations_) return fail("window operation failed");
  apply(it->second);
  return {};
}

Result<bool> FakeShell::is_visible_impl(std::string_view label) {
  return query(label, &WindowState::visible);
}

Result<bool> FakeShell::is_minimized_impl(std::string_view label) {
  return query(label, &WindowState::minimized);
}

Result<void> FakeShell::show_impl(std::string_view label) {
  return change(label, "show", [](WindowState& w) { w.visible = true; });
}

Result<void> FakeShell::hide_impl(std::string_view label) {
  return change(label, "hide", [](WindowState& w) {
    // Hiding also drops focus.
    w.visible = false;
    w.focused = false;
  });
}

Result<void> FakeShell::unminimize_impl(std::string_view label) {
  return change(label, "unminimize", [](WindowState& w) { w.minimized = false; });
}

Result<void> FakeShell::set_focus_impl(std::string_view label) {
  return change(label, "focus", [](WindowState& w) { w.focused = true; });
}

}  // namespace quorlane::shell
