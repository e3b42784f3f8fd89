#pragma once
// The application context: the fixed description of the program that the shell needs before it
// opens anything (identity, the one window and its options, the page's security policy, the
// window icon, the embedded page files). Constant data; built once at start-up.
// Thread: any; the record is never changed after it is built.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/embedded_files.hpp"
#include "shell/stored_appearance.hpp"

namespace quorlane::shell {

// The options of the one window; sizes are logical pixels.
struct WindowConfig {
  std::string label;
  std::string url;  // a page of the embedded files
  std::string title;
  double width = 0;
  double height = 0;
  double min_width = 0;
  double min_height = 0;
  bool centered = true;
  bool visible = true;
  bool focused = true;
  bool resizable = true;
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  WindowConfig window;
  // Content-Security-Policy sent with every page file.
  std::string content_security_policy;
  // PNG bytes of the window icon, also the tray's fallback; empty when there is none.
  std::string window_icon_png;
  PageFileLookup page_file = nullptr;
  // Reads the page's stored theme, palette and language afresh, at each load of the page: the
  // window and the page's first frame take their colours from them. Null reads the defaults.
  std::function<StoredAppearance()> stored_appearance;
  // Where the web view keeps its own storage (site data such as the page's local storage, and
  // its cache); empty keeps it in memory only.
  std::filesystem::path web_storage_folder;
};

// Strict policy for the page: its own files only, no inline script, no other hosts; pictures may
// also come over https (the cloud account's picture).
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob: https:; "
    "font-src 'self'; connect-src 'self'; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

// The program's context: "Quorlane" 2.5.5, window "main" ("Quorlane - Productivity & Activity
// Monitor", 1120 x 780, at least 860 x 600, centred, loading "index.html"), the strict policy,
// the window icon from the program resources (none when it cannot be read) and the page files.
[[nodiscard]] AppContext build_generated_context();

// Runs `build` on a new thread with an 8 MiB stack and waits for it. When the thread cannot be
// created, "unable to create thread with 8MiB stack" is written to standard error; when `build`
// fails (throws), a fixed line saying so is; either way the process ends with code 101.
// Thread: the main thread, at start-up.
[[nodiscard]] AppContext build_context_on_dedicated_thread(
    const std::function<AppContext()>& build = build_generated_context);

}  // namespace quorlane::shell
