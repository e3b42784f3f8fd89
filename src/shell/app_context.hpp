#pragma once
// The application context: the fixed description of the program that the shell needs before it
// opens anything (identity, the one window and its options, the page's security policy, the
// window icon, the embedded page files). Constant data; built once at start-up.
// Thread: any; the record is never changed after it is built.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// The page files' plain bytes by path ("/index.html"), none when the path is not a key.
using PageFileLookup = std::optional<std::string> (*)(std::string_view path);

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  WindowConfig window;
  // Content-Security-Policy sent with every page file.
  std::string content_security_policy;
  // PNG bytes of the window icon, also the tray's fallback; empty when there is none.
  std::span<const std::uint8_t> window_icon_png;
  PageFileLookup page_file = nullptr;
};

}  // namespace quorlane::shell
