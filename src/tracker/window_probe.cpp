#include "tracker/window_probe.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "common/text.hpp"

namespace quorlane::tracker {
namespace {

using platform::Desktop;
using platform::WindowId;

// A window that does not answer within this time is taken as untitled.
constexpr std::chrono::milliseconds kTitleTimeLimit{150};
// The text lengths a window of the original system reports, in UTF-16 code units (the title's is
// public).
constexpr std::size_t kMaxClassUnits = 255;
constexpr std::size_t kMaxPathUnits = 1023;
// Windows this small or smaller are helpers, not something the user looks at.
constexpr std::int64_t kMaxTinySide = 49;

constexpr std::array<std::string_view, 4> kShellOverlayTitles = {
    "Task Switching", "Task View", "Snap Assist", "Windows Default Lock Screen"};
constexpr std::array<std::string_view, 5> kShellClasses = {
    "Shell_TrayWnd", "TaskSwitcherWnd", "ForegroundStaging", "MultitaskingViewFrame",
    "Shell_SecondaryTrayWnd"};
constexpr std::array<std::string_view, 3> kShellHosts = {
    "searchhost.exe", "shellexperiencehost.exe", "startmenuexperiencehost.exe"};
constexpr std::array<std::string_view, 4> kCloudSyncClients = {
    "dropbox.exe", "onedrive.exe", "googledrive.exe", "googledrivefs.exe"};

// The desktop's own windows on Linux, refused as the shell's own windows are: the desktop, panels
// and docks, splash screens, notifications, and menus and tooltips (combo-box lists included).
constexpr std::array<platform::WindowType, 9> kShellWindowTypes = {
    platform::WindowType::desktop,    platform::WindowType::dock,
    platform::WindowType::splash,     platform::WindowType::notification,
    platform::WindowType::menu,       platform::WindowType::dropdown_menu,
    platform::WindowType::popup_menu, platform::WindowType::tooltip,
    platform::WindowType::combo};

template <typename T, std::size_t N>
bool is_one_of(const T& s, const std::array<T, N>& list) {
  for (const T& item : list) {
    if (s == item) return true;
  }
  return false;
}

std::size_t utf16_units(std::string_view valid_utf8) {
  std::size_t units = 0;
  for (const char c : valid_utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

// The executable's file name, or the fallback for what could not be learnt.
std::string process_name_of(const std::expected<std::string, platform::ImageError>& image) {
  if (!image) {
    return image.error() == platform::ImageError::cannot_open ? kUnopenableProcessName
                                                              : kUnreadableProcessName;
  }
  const std::string path = text::to_valid_utf8(*image);
  if (path.empty() || utf16_units(path) > kMaxPathUnits) return kUnreadableProcessName;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name.empty() ? kUnreadableProcessName : name;
}

// The refusal rules, on the trimmed title `t`, its lower case `lt`, the class name `c` and the
// lower-case process name `pn`.
bool is_refused(std::string_view t, std::string_view lt, std::string_view c, std::string_view pn) {
  if (is_one_of(t, kShellOverlayTitles)) return true;
  if (lt.starts_with("system tray overflow window")) return true;
  if (is_one_of(c, kShellClasses)) return true;
  if (pn == "explorer.exe" &&
      (t.empty() || t == "Program Manager" || c == "Progman" || c == "WorkerW")) {
    return true;
  }
  if (is_one_of(pn, kShellHosts) && t.empty()) return true;
  return is_one_of(pn, kCloudSyncClients) &&
         (t.empty() || c.find("Message") != std::string_view::npos ||
          c.find("Worker") != std::string_view::npos);
}

bool is_shown(Desktop& desktop, WindowId window) {
  return window != platform::kNoWindow && desktop.exists(window) && desktop.is_visible(window) &&
         !desktop.is_minimized(window);
}

}  // namespace

std::optional<ProbedWindow> probe_foreground_window(Desktop& desktop, WindowId window) {
  if (!is_shown(desktop, window)) return std::nullopt;
  const auto rect = desktop.rect(window);
  if (!rect || std::int64_t{rect->right} - rect->left <= kMaxTinySide ||
      std::int64_t{rect->bottom} - rect->top <= kMaxTinySide) {
    return std::nullopt;
  }
  if (desktop.is_cloaked(window).value_or(false)) return std::nullopt;
  const std::uint32_t pid = desktop.owner_pid(window);
  if (pid == 0) return std::nullopt;

  std::string process = process_name_of(desktop.process_image(pid));
  std::string title = text::cut_to_utf16_units(
      text::to_valid_utf8(desktop.title(window, kTitleTimeLimit).value_or("")), kMaxTitleUnits);
  const std::string class_name =
      text::cut_to_utf16_units(text::to_valid_utf8(desktop.class_name(window)), kMaxClassUnits);
  const std::string_view trimmed = text::trim(title);
  if (is_one_of(desktop.window_type(window), kShellWindowTypes)) return std::nullopt;
  if (is_refused(trimmed, text::to_lower(trimmed), class_name, text::to_lower(process))) {
    return std::nullopt;
  }
  return ProbedWindow{.process_name = std::move(process), .window_title = std::move(title)};
}

bool is_fullscreen_window(Desktop& desktop, WindowId window) {
  if (!is_shown(desktop, window) || desktop.has_caption(window)) return false;
  const auto rect = desktop.rect(window);
  const auto screen = desktop.screen_size();
  if (!rect || !screen) return false;
  return std::int64_t{rect->right} - rect->left >= screen->width &&
         std::int64_t{rect->bottom} - rect->top >= screen->height;
}

}  // namespace quorlane::tracker
