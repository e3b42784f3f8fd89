/*
 * Maps raw process names and window titles onto a small browser vocabulary. normalize_process_name
 * reduces a path or executable name to a lower-case base name. is_browser_process and
 * browser_display_name then look that form up by exact match in the executable table.
 * detect_browser_from_title instead matches the lower-cased title against per-browser endings.
 * is_browser_app_name accepts either an executable name or a stored display name.
 */
#include "tracker/parser/process_names.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "common/text.hpp"

namespace quorlane::tracker::parser {
namespace {

using NamePair = std::pair<std::string_view, std::string_view>;

// Normalised browser executable -> display name. String-view equality compares the lengths first,
// so a scan touches the bytes of only the few keys of the same length.
constexpr std::array<NamePair, 38> kBrowserNames{{
    {"chrome", "Google Chrome"},
    {"chromium", "Google Chrome"},
    {"google-chrome", "Google Chrome"},
    {"google chrome", "Google Chrome"},
    {"chromium-browser", "Google Chrome"},
    {"google-chrome-stable", "Google Chrome"},
    {"google chrome canary", "Google Chrome"},
    {"msedge", "Microsoft Edge"},
    {"edge", "Microsoft Edge"},
    {"microsoft-edge", "Microsoft Edge"},
    {"microsoft edge", "Microsoft Edge"},
    {"firefox", "Mozilla Firefox"},
    {"firefox-esr", "Mozilla Firefox"},
    {"mozilla firefox", "Mozilla Firefox"},
    {"brave", "Brave"},
    {"brave-browser", "Brave"},
    {"brave browser", "Brave"},
    {"opera", "Opera"},
    {"opera_gx", "Opera"},
    {"opera gx", "Opera"},
    {"safari", "Safari"},
    {"safari technology preview", "Safari"},
    {"coccoc", "Cốc Cốc"},
    {"cốc cốc", "Cốc Cốc"},
    {"browser", "Cốc Cốc"},
    {"zen", "Zen Browser"},
    {"zen-browser", "Zen Browser"},
    {"zen browser", "Zen Browser"},
    {"tor", "Tor Browser"},
    {"tor-browser", "Tor Browser"},
    {"tor browser", "Tor Browser"},
    {"arc", "Arc"},
    {"vivaldi", "Vivaldi"},
    {"falkon", "Falkon"},
    {"waterfox", "Waterfox"},
    {"epiphany", "GNOME Web"},
    {"librewolf", "LibreWolf"},
    // A browser without a display name of its own.
    {"midori", "Browser"},
}};

// Returned for names absent from kBrowserNames. midori maps to this same text.
constexpr std::string_view kGenericBrowser = "Browser";

// Display names stored in rows, lower-cased; "gnome web" is the one that is not also an executable.
constexpr std::array<std::string_view, 15> kBrowserDisplayNames{
    "arc",     "brave",       "opera",         "safari",         "vivaldi",
    "browser", "waterfox",    "librewolf",     "gnome web",      "zen browser",
    "cốc cốc", "tor browser", "google chrome", "microsoft edge", "mozilla firefox",
};

// One browser key and the lower-case endings that identify it. The size 9 fits the largest group,
// Chrome, and empty slots are skipped when matching.
struct TitleEndings {
  std::string_view key;
  std::array<std::string_view, 9> endings;  // unused slots stay empty
};

// Lower-case title endings per browser, tested group by group. The fifth Edge ending carries a
// zero-width space (U+200B) between "microsoft" and " edge", as some Edge builds write it.
constexpr std::array<TitleEndings, 10> kTitleEndings{{
    {kBrowserGoogleChrome,
     {" - google chrome", " — google chrome", " – google chrome", " | google chrome",
      " - google chrome (incognito)", " - google chrome (chế độ ẩn danh)",
      " - google chrome (ẩn danh)", " (chế độ ẩn danh) - google chrome",
      " — google chrome (chế độ ẩn danh)"}},
    {kBrowserFirefox,
     {" - mozilla firefox", " — mozilla firefox", " – mozilla firefox", " | mozilla firefox",
      " - mozilla firefox private browsing", " - duyệt web riêng tư - mozilla firefox"}},
    {kBrowserEdge,
     {" - microsoft edge", " — microsoft edge", " – microsoft edge", " | microsoft edge",
      " - microsoft\u200b edge", " - inprivate - microsoft edge", " - microsoft edge (inprivate)"}},
    {kBrowserBrave, {" - brave", " — brave", " – brave", " - brave browser"}},
    {kBrowserOpera, {" - opera", " — opera", " – opera", " - opera gx"}},
    {kBrowserVivaldi, {" - vivaldi", " — vivaldi", " – vivaldi"}},
    {kBrowserCocCoc, {" - cốc cốc", " - coc coc", " - cốc cốc (ẩn danh)"}},
    {kBrowserChromium, {" - chromium", " — chromium", " – chromium"}},
    {kBrowserZen, {" - zen browser", " — zen browser", " – zen browser"}},
    {kBrowserTor, {" - tor browser", " — tor browser"}},
}};

// Linear scan by exact equality. The 38 keys are all distinct, so at most one entry can match.
const NamePair* find_browser(std::string_view normalised) {
  const auto* it = std::find_if(kBrowserNames.begin(), kBrowserNames.end(),
                                [&](const NamePair& entry) { return entry.first == normalised; });
  return it == kBrowserNames.end() ? nullptr : it;
}

// Requires that s end with suffix, which each caller checks just before. The string is only
// shortened, and no bytes are compared again.
void drop_suffix(std::string& s, std::string_view suffix) { s.resize(s.size() - suffix.size()); }

}  // namespace

// Example: '  /usr/lib/firefox/firefox (deleted)' is trimmed, cut after the last '/' to 'firefox
// (deleted)', lower-cased, and loses ' (deleted)', giving "firefox".
std::string normalize_process_name(std::string_view raw) {
  std::string_view name = text::trim(raw);
  // Both separators are accepted everywhere, so a Windows path read on another system still loses
  // its directories.
  if (const auto cut = name.find_last_of("/\\"); cut != std::string_view::npos) {
    name.remove_prefix(cut + 1);
  }
  std::string out = text::to_lower(name);
  // ' (deleted)' goes before the extension is checked, so 'x.exe (deleted)' still loses '.exe'.
  if (out.ends_with(" (deleted)")) drop_suffix(out, " (deleted)");
  for (const std::string_view suffix : {".exe", ".bin", ".app"}) {
    if (out.ends_with(suffix)) {
      drop_suffix(out, suffix);
      // At most one extension is removed, so 'setup.bin.exe' becomes 'setup.bin'.
      break;
    }
  }
  // Removing a suffix can expose trailing space: 'my app .exe' leaves 'my app ' and trims to 'my
  // app'. When the trim changed nothing, the string already built is returned without a copy.
  const std::string_view trimmed = text::trim(out);
  if (trimmed.size() == out.size()) return out;
  return std::string(trimmed);
}

bool is_browser_process(std::string_view process_name) {
  return find_browser(normalize_process_name(process_name)) != nullptr;
}

std::string browser_display_name(std::string_view process_name) {
  const NamePair* entry = find_browser(normalize_process_name(process_name));
  return std::string(entry == nullptr ? kGenericBrowser : entry->second);
}

std::optional<std::string_view> detect_browser_from_title(std::string_view title) {
  const std::string_view trimmed = text::trim(title);
  if (trimmed.empty()) return std::nullopt;
  const std::string lower = text::to_lower(trimmed);
  // Groups are tried in table order, and the first ending the lower-cased title carries returns
  // that group's key. For example, 'Inbox - Gmail - Google Chrome' ends with ' - google chrome'
  // and gives kBrowserGoogleChrome.
  for (const TitleEndings& group : kTitleEndings) {
    for (const std::string_view ending : group.endings) {
      // Every string ends with an empty view, so the empty padding slots must be skipped.
      if (!ending.empty() && lower.ends_with(ending)) return group.key;
    }
  }
  return std::nullopt;
}

bool is_browser_app_name(std::string_view app_name) {
  // Executable names are tried first. 'GNOME Web' normalises to 'gnome web', which is not an
  // executable, so only the display-name list accepts it.
  if (is_browser_process(app_name)) return true;
  const std::string lower = text::to_lower(text::trim(app_name));
  return std::find(kBrowserDisplayNames.begin(), kBrowserDisplayNames.end(), lower) !=
         kBrowserDisplayNames.end();
}

}  // namespace quorlane::tracker::parser
