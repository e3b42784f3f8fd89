#pragma once
// A scriptable desktop for unit tests and the harness: windows and their facts are set by the
// test, any query can be made to fail, the display can be taken away, every query is counted,
// and window events are pushed by hand.
// Thread: every member may be called from any thread (one internal mutex); `window_events` is
// driven by the listener thread as the interface requires.
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>

#include "platform/desktop.hpp"
#include "platform/fakes/fake_session_events.hpp"

namespace quorlane::platform {

// The queries of Desktop, to fail or count one of them.
enum class DesktopCall : std::size_t {
  foreground,
  exists,
  is_visible,
  is_minimized,
  is_maximized,
  has_caption,
  rect,
  is_cloaked,
  title,
  window_type,
  class_name,
  owner_pid,
  process_image,
  monitor_count,
  screen_size,
  input_idle_ms,
  count_,  // number of queries, not a query
};

// What the fake reports for one window.
struct FakeWindow {
  std::string title;
  std::string class_name;
  WindowType type = WindowType::normal;
  std::uint32_t pid = 0;
  bool visible = true;
  bool minimized = false;
  bool maximized = false;
  bool caption = true;
  WindowRect rect{.left = 0, .top = 0, .right = 800, .bottom = 600};
  std::optional<bool> cloaked = false;
  bool title_hangs = false;  // the title is not answered within any limit
};

class FakeDesktop final : public Desktop {
 public:
  // Adds the window or replaces what is known of it.
  void put_window(WindowId id, FakeWindow window);
  void remove_window(WindowId id);
  // Puts `id` in front without an event.
  void set_foreground(WindowId id);
  // Puts `id` in front and pushes the foreground event, as a window manager would.
  void activate(WindowId id);
  // Changes the title of `id` and pushes the title event.
  void retitle(WindowId id, std::string title);
  // What `process_image(pid)` answers; unknown processes cannot be opened.
  void set_process_image(std::uint32_t pid, std::expected<std::string, ImageError> image);
  void set_monitor_count(std::uint32_t count);
  void set_screen_size(std::optional<ScreenSize> size);
  void set_input_idle_ms(std::optional<std::uint32_t> idle_ms);
  // Takes the display away (every query fails) or brings it back; bringing it back pushes the
  // foreground event of the window in front.
  void set_display_present(bool present);
  // Makes one query report its failure value while `failing` holds.
  void set_failing(DesktopCall call, bool failing);
  // Runs `hook` once, on the calling thread, the next time `call` is made (before it answers),
  // so that a test can make something happen in the middle of a caller's work.
  void on_next_call(DesktopCall call, std::function<void()> hook);
  // How often `call` was made since construction.
  [[nodiscard]] int calls(DesktopCall call) const;
  // Pushes any window event to the listener.
  void push_event(SessionEvent event);

  WindowId foreground() override;
  bool exists(WindowId w) override;
  bool is_visible(WindowId w) override;
  bool is_minimized(WindowId w) override;
  bool is_maximized(WindowId w) override;
  bool has_caption(WindowId w) override;
  std::optional<WindowRect> rect(WindowId w) override;
  std::optional<bool> is_cloaked(WindowId w) override;
  std::optional<std::string> title(WindowId w, std::chrono::milliseconds limit) override;
  WindowType window_type(WindowId w) override;
  std::string class_name(WindowId w) override;
  std::uint32_t owner_pid(WindowId w) override;
  std::expected<std::string, ImageError> process_image(std::uint32_t pid) override;
  std::uint32_t monitor_count() override;
  std::optional<ScreenSize> screen_size() override;
  std::optional<std::uint32_t> input_idle_ms() override;
  SessionEventSource& window_events() override { return events_; }

 private:
  // Counts `call` and tells whether it should answer: false without a display or when failing.
  bool answers(DesktopCall call);
  // The window `w` when it exists. REQUIRES: mutex_ held.
  const FakeWindow* find(WindowId w) const;
  // Reads one fact of window `w`, or `fallback` when the query does not answer or `w` is gone.
  template <typename T, typename Read>
  T window_fact(DesktopCall call, WindowId w, T fallback, Read read);

  mutable std::mutex mutex_;
  std::map<WindowId, FakeWindow> windows_;                                     // guarded by mutex_
  std::map<std::uint32_t, std::expected<std::string, ImageError>> images_;     // guarded by mutex_
  WindowId foreground_ = kNoWindow;                                            // guarded by mutex_
  std::uint32_t monitor_count_ = 1;                                            // guarded by mutex_
  std::optional<ScreenSize> screen_size_ = ScreenSize{1920, 1080};             // guarded by mutex_
  std::optional<std::uint32_t> input_idle_ms_ = 0;                             // guarded by mutex_
  bool display_present_ = true;                                                // guarded by mutex_
  std::array<bool, static_cast<std::size_t>(DesktopCall::count_)> failing_{};  // guarded
  std::array<std::function<void()>, static_cast<std::size_t>(DesktopCall::count_)>
      hooks_;  // guarded by mutex_
  std::array<std::atomic<int>, static_cast<std::size_t>(DesktopCall::count_)> calls_{};
  FakeSessionEvents events_;
};

}  // namespace quorlane::platform
