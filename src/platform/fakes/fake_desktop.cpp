/*
 * Implements the scriptable desktop. Setters change the stored windows and facts under mutex_, and
 * some of them then push an event to events_ after releasing it. Every query first passes through
 * answers(), which counts the call, runs any one-shot hook, then reports whether it may answer.
 * When it may not, the query returns its failure value. Window queries share window_fact, which
 * also returns that fallback for a window that is not stored.
 */
#include "platform/fakes/fake_desktop.hpp"

#include <utility>

namespace quorlane::platform {
namespace {

// DesktopCall values count up from zero in declaration order, so this cast is the index into
// failing_, hooks_ and calls_; count_ itself would be one past their end.
std::size_t slot(DesktopCall call) { return static_cast<std::size_t>(call); }

}  // namespace

void FakeDesktop::put_window(WindowId id, FakeWindow window) {
  std::lock_guard lock(mutex_);
  windows_[id] = std::move(window);
}

void FakeDesktop::remove_window(WindowId id) {
  std::lock_guard lock(mutex_);
  windows_.erase(id);
  // Clearing the front window keeps foreground() from naming a window that exists() reports gone;
  // no event is pushed for this.
  if (foreground_ == id) foreground_ = kNoWindow;
}

void FakeDesktop::set_foreground(WindowId id) {
  std::lock_guard lock(mutex_);
  foreground_ = id;
}

void FakeDesktop::activate(WindowId id) {
  set_foreground(id);
  // The front window is set before the event is pushed, so a listener handling the event already
  // reads the new window from foreground().
  events_.push({.kind = SessionEventKind::foreground_changed, .window = id});
}

void FakeDesktop::retitle(WindowId id, std::string title) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = windows_.find(id); it != windows_.end()) it->second.title = std::move(title);
  }
  // Pushed even when `id` is not stored and no title changed, and outside mutex_, since events_
  // guards its queue with its own mutex.
  events_.push({.kind = SessionEventKind::title_changed, .window = id});
}

void FakeDesktop::set_process_image(std::uint32_t pid,
                                    std::expected<std::string, ImageError> image) {
  std::lock_guard lock(mutex_);
  images_.insert_or_assign(pid, std::move(image));
}

void FakeDesktop::set_monitor_count(std::uint32_t count) {
  std::lock_guard lock(mutex_);
  monitor_count_ = count;
}

void FakeDesktop::set_screen_size(std::optional<ScreenSize> size) {
  std::lock_guard lock(mutex_);
  screen_size_ = size;
}

void FakeDesktop::set_input_idle_ms(std::optional<std::uint32_t> idle_ms) {
  std::lock_guard lock(mutex_);
  input_idle_ms_ = idle_ms;
}

void FakeDesktop::set_display_present(bool present) {
  WindowId front = kNoWindow;
  bool returned = false;
  {
    std::lock_guard lock(mutex_);
    // Only a change from absent to present counts: setting true twice pushes one event, and taking
    // the display away pushes none. The event names the front window read under the same lock,
    // which may be kNoWindow.
    returned = present && !display_present_;
    display_present_ = present;
    front = foreground_;
  }
  if (returned) events_.push({.kind = SessionEventKind::foreground_changed, .window = front});
}

void FakeDesktop::set_failing(DesktopCall call, bool failing) {
  std::lock_guard lock(mutex_);
  failing_[slot(call)] = failing;
}

void FakeDesktop::on_next_call(DesktopCall call, std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  hooks_[slot(call)] = std::move(hook);
}

// The counters are atomics, so reading them needs no mutex_.
int FakeDesktop::calls(DesktopCall call) const { return calls_[slot(call)].load(); }

void FakeDesktop::push_event(SessionEvent event) { events_.push(event); }

bool FakeDesktop::answers(DesktopCall call) {
  // Counted before the hook and before the checks, so calls that fail or find no display are
  // counted too.
  calls_[slot(call)].fetch_add(1);
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    // Exchanging with nullptr empties the slot, so the hook runs once. It then runs with mutex_
    // released, so it may call members of this object without deadlocking, and the answer below
    // already reflects what it changed.
    hook = std::exchange(hooks_[slot(call)], nullptr);
  }
  if (hook) hook();
  std::lock_guard lock(mutex_);
  return display_present_ && !failing_[slot(call)];
}

const FakeWindow* FakeDesktop::find(WindowId w) const {
  const auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

template <typename T, typename Read>
T FakeDesktop::window_fact(DesktopCall call, WindowId w, T fallback, Read read) {
  // answers() takes and drops mutex_ itself, so the lock is taken only afterwards; a change made
  // in between is seen by `read`.
  if (!answers(call)) return fallback;
  std::lock_guard lock(mutex_);
  const FakeWindow* window = find(w);
  return window == nullptr ? fallback : read(*window);
}

WindowId FakeDesktop::foreground() {
  if (!answers(DesktopCall::foreground)) return kNoWindow;
  std::lock_guard lock(mutex_);
  return foreground_;
}

bool FakeDesktop::exists(WindowId w) {
  // True exactly when the window is stored and the query answers.
  return window_fact(DesktopCall::exists, w, false, [](const FakeWindow&) { return true; });
}

bool FakeDesktop::is_visible(WindowId w) {
  return window_fact(DesktopCall::is_visible, w, false,
                     [](const FakeWindow& f) { return f.visible; });
}

bool FakeDesktop::is_minimized(WindowId w) {
  return window_fact(DesktopCall::is_minimized, w, false,
                     [](const FakeWindow& f) { return f.minimized; });
}

bool FakeDesktop::is_maximized(WindowId w) {
  return window_fact(DesktopCall::is_maximized, w, false,
                     [](const FakeWindow& f) { return f.maximized; });
}

bool FakeDesktop::has_caption(WindowId w) {
  return window_fact(DesktopCall::has_caption, w, false,
                     [](const FakeWindow& f) { return f.caption; });
}

std::optional<WindowRect> FakeDesktop::rect(WindowId w) {
  return window_fact(DesktopCall::rect, w, std::optional<WindowRect>{},
                     [](const FakeWindow& f) { return std::optional(f.rect); });
}

std::optional<bool> FakeDesktop::is_cloaked(WindowId w) {
  // Two kinds of nothing come back: the fallback when the query does not answer, or a window whose
  // stored `cloaked` is itself empty.
  return window_fact(DesktopCall::is_cloaked, w, std::optional<bool>{},
                     [](const FakeWindow& f) { return f.cloaked; });
}

std::optional<std::string> FakeDesktop::title(WindowId w, std::chrono::milliseconds /*limit*/) {
  return window_fact(DesktopCall::title, w, std::optional<std::string>{}, [](const FakeWindow& f) {
    // A hanging title gives the same empty answer as a failed query, whatever the limit.
    return f.title_hangs ? std::nullopt : std::optional(f.title);
  });
}

WindowType FakeDesktop::window_type(WindowId w) {
  return window_fact(DesktopCall::window_type, w, WindowType::normal,
                     [](const FakeWindow& f) { return f.type; });
}

std::string FakeDesktop::class_name(WindowId w) {
  return window_fact(DesktopCall::class_name, w, std::string(),
                     [](const FakeWindow& f) { return f.class_name; });
}

std::uint32_t FakeDesktop::owner_pid(WindowId w) {
  // Zero stands for failure or an unknown window, and is also the pid a FakeWindow starts with.
  return window_fact(DesktopCall::owner_pid, w, std::uint32_t{0},
                     [](const FakeWindow& f) { return f.pid; });
}

std::expected<std::string, ImageError> FakeDesktop::process_image(std::uint32_t pid) {
  // A failing query and an unknown pid both give cannot_open; a stored value, success or error, is
  // returned as it was set.
  if (!answers(DesktopCall::process_image)) return std::unexpected(ImageError::cannot_open);
  std::lock_guard lock(mutex_);
  const auto it = images_.find(pid);
  if (it == images_.end()) return std::unexpected(ImageError::cannot_open);
  return it->second;
}

std::uint32_t FakeDesktop::monitor_count() {
  if (!answers(DesktopCall::monitor_count)) return 0;
  std::lock_guard lock(mutex_);
  return monitor_count_;
}

std::optional<ScreenSize> FakeDesktop::screen_size() {
  if (!answers(DesktopCall::screen_size)) return std::nullopt;
  std::lock_guard lock(mutex_);
  return screen_size_;
}

std::optional<std::uint32_t> FakeDesktop::input_idle_ms() {
  if (!answers(DesktopCall::input_idle_ms)) return std::nullopt;
  std::lock_guard lock(mutex_);
  return input_idle_ms_;
}

}  // namespace quorlane::platform
