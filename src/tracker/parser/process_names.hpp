#pragma once
// The vocabulary of browser handling: normalising process names, telling browser executables and
// browser display names apart from other programs, and recognising a browser by its window title.
// Thread: any; every function is pure and keeps no state. Locks: none.
#include <optional>
#include <string>
#include <string_view>

namespace quorlane::tracker::parser {

// The ten keys `detect_browser_from_title` answers with; each is itself a normalised process name.
inline constexpr std::string_view kBrowserGoogleChrome = "google-chrome";
inline constexpr std::string_view kBrowserEdge = "msedge";
inline constexpr std::string_view kBrowserFirefox = "firefox";
inline constexpr std::string_view kBrowserBrave = "brave";
inline constexpr std::string_view kBrowserOpera = "opera";
inline constexpr std::string_view kBrowserVivaldi = "vivaldi";
inline constexpr std::string_view kBrowserZen = "zen";
inline constexpr std::string_view kBrowserChromium = "chromium";
inline constexpr std::string_view kBrowserCocCoc = "coccoc";
inline constexpr std::string_view kBrowserTor = "tor";

// Trims white space, keeps the part after the last '/' or '\', lower-cases it (full Unicode
// mapping), drops one trailing " (deleted)", then one trailing ".exe", ".bin" or ".app", and trims
// again. 'D:\Apps\Code.EXE' gives "code"; 'dir/' gives "".
[[nodiscard]] std::string normalize_process_name(std::string_view raw);

// True when the normalised form of `process_name` (raw or already normalised) is one of the 38
// browser executables.
[[nodiscard]] bool is_browser_process(std::string_view process_name);

// The display name of the browser whose normalised process name this is; "Browser" for any name
// that is not a browser executable.
[[nodiscard]] std::string browser_display_name(std::string_view process_name);

// The key of the browser whose title ending (for example " - Google Chrome", any letter case) the
// trimmed title carries; none for a blank title or one without a browser ending. The result views
// one of the constants above.
[[nodiscard]] std::optional<std::string_view> detect_browser_from_title(std::string_view title);

// True when a stored display name names a browser: a browser executable after normalisation, or one
// of the browser display names in any letter case.
[[nodiscard]] bool is_browser_app_name(std::string_view app_name);

}  // namespace quorlane::tracker::parser
