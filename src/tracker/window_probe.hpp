#pragma once
// The foreground-window probe: what a window shows (executable file name and title), or nothing
// when the window is no real user activity (hidden, minimised, tiny or on another desktop, or a
// shell overlay, tray, desktop or auxiliary window of a shell host or cloud-sync client, or one
// of the Linux desktop's own: desktop, panel or dock, splash, notification, menu or tooltip); and
// the full-screen test. The rules live here so that every desktop backend is judged alike.
// Thread: any; the desktop's queries are thread-safe. Locks: none of the tracker's.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/desktop.hpp"

namespace quorlane::tracker {

// The process name and title of a window worth recording.
struct ProbedWindow {
  std::string process_name;  // the executable's file name as found, or a fallback name
  std::string window_title;  // as read, not trimmed
  bool operator==(const ProbedWindow&) const = default;
};

// The longest title the tracker records, in UTF-16 code units.
inline constexpr std::size_t kMaxTitleUnits = 1023;

// Fallback process names: the owner cannot be looked at; its executable path cannot be read.
inline constexpr const char* kUnopenableProcessName = "system.exe";
inline constexpr const char* kUnreadableProcessName = "unknown.exe";

// Probes `window` (kNoWindow allowed): none at the first failed test or refusal rule, else the
// executable's file name ("system.exe" / "unknown.exe" when unknown) and the title (empty when
// the window does not answer within 150 ms). Texts are made valid UTF-8 and cut to the lengths a
// window of the original system could report: title 1023, class 255, path 1023 UTF-16 units.
[[nodiscard]] std::optional<ProbedWindow> probe_foreground_window(platform::Desktop& desktop,
                                                                  platform::WindowId window);

// True when `window` exists, is shown and not minimised, has no title bar and is at least as
// wide and as high as the primary screen, wherever it lies.
[[nodiscard]] bool is_fullscreen_window(platform::Desktop& desktop, platform::WindowId window);

}  // namespace quorlane::tracker
