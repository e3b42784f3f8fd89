#pragma once
// Internal to the X11 backend: one xcb connection with its atoms and extensions, and the property
// reads that the desktop queries and the window-event source share. Nothing outside
// src/platform/x11/ includes this file.
// Thread: a Connection may be used from any thread (xcb is thread-safe); it is immutable after
// `open`.
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.hpp"

namespace quorlane::platform::x11 {

using SteadyClock = std::chrono::steady_clock;

// How long an unreachable display is left alone before the next attempt.
inline constexpr auto kRetryDelay = std::chrono::seconds(2);

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// Replies and events of xcb are malloc'ed and freed by the caller.
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The atoms a Connection interns when it opens.
enum AtomName : std::size_t {
  kNetActiveWindow,
  kNetWmName,
  kUtf8String,
  kNetWmState,
  kStateMaxVert,
  kStateMaxHorz,
  kStateHidden,
  kStateFullscreen,
  kNetWmDesktop,
  kNetCurrentDesktop,
  kNetWmPid,
  kWmState,
  kMotifWmHints,
  kNetWmWindowType,
  // The window types, in the order of platform::WindowType.
  kFirstWindowType,
  kTypeDesktop,
  kTypeDock,
  kTypeToolbar,
  kTypeMenu,
  kTypeUtility,
  kTypeSplash,
  kTypeDialog,
  kTypeDropdownMenu,
  kTypePopupMenu,
  kTypeTooltip,
  kTypeNotification,
  kTypeCombo,
  kTypeDnd,
  kAtomCount,
};

// One open X connection with what was learnt while opening it.
class Connection {
 public:
  // Connects to `display_name` ($DISPLAY when empty); null when the display cannot be reached.
  static std::unique_ptr<Connection> open(const std::string& display_name);
  ~Connection() { xcb_disconnect(c_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  [[nodiscard]] xcb_connection_t* get() const { return c_; }
  [[nodiscard]] xcb_window_t root() const { return root_; }
  [[nodiscard]] xcb_atom_t atom(AtomName name) const { return atoms_[name]; }
  [[nodiscard]] bool broken() const { return xcb_connection_has_error(c_) != 0; }
  [[nodiscard]] bool has_res() const { return has_res_; }
  [[nodiscard]] bool has_screensaver() const { return has_screensaver_; }
  [[nodiscard]] bool has_monitors() const { return has_monitors_; }
  [[nodiscard]] ScreenSize screen() const { return screen_; }

 private:
  explicit Connection(xcb_connection_t* c) : c_(c) {}
  bool find_screen(int number);
  void intern_atoms();
  void probe_extensions();

  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_NONE;
  ScreenSize screen_;
  std::array<xcb_atom_t, kAtomCount> atoms_{};
  bool has_res_ = false;
  bool has_screensaver_ = false;
  bool has_monitors_ = false;
};

// A property as stored: its type, its format (8, 16 or 32) and its bytes.
struct Property {
  xcb_atom_t type = XCB_NONE;
  std::uint8_t format = 0;
  std::string bytes;

  [[nodiscard]] bool present() const { return type != XCB_NONE; }
  // The values of a 32-bit property (empty for any other format).
  [[nodiscard]] std::vector<std::uint32_t> values32() const;
};

[[nodiscard]] Property to_property(const xcb_get_property_reply_t& reply);

// Asks for up to `max_units` 32-bit units of a property of any type.
[[nodiscard]] xcb_get_property_cookie_t request_property(const Connection& x, xcb_window_t w,
                                                         xcb_atom_t prop, std::uint32_t max_units);

// Reads a property of any type; none when the window is gone.
[[nodiscard]] std::optional<Property> read_property(const Connection& x, xcb_window_t w,
                                                    xcb_atom_t prop, std::uint32_t max_units = 64);

// The first value of a 32-bit property; none when unset or the window is gone.
[[nodiscard]] std::optional<std::uint32_t> read_cardinal(const Connection& x, xcb_window_t w,
                                                         xcb_atom_t prop);

// Waits for the reply to request `sequence` until `deadline`; null on an error or time-out.
[[nodiscard]] Reply<void> wait_for_reply_until(const Connection& x, unsigned int sequence,
                                               SteadyClock::time_point deadline);

// A text property as UTF-8: UTF8_STRING as stored, every other type read as Latin-1.
[[nodiscard]] std::string property_text(const Connection& x, const Property& p);

// The window the window manager calls active or, where none keeps _NET_ACTIVE_WINDOW, the
// top-level window holding the input focus; XCB_NONE when there is none.
[[nodiscard]] xcb_window_t active_window(const Connection& x);

}  // namespace quorlane::platform::x11
