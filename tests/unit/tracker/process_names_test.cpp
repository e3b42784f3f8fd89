#include "tracker/parser/process_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <utility>

namespace quorlane::tracker::parser {
namespace {

using Case = std::pair<std::string_view, std::string_view>;

TEST(ProcessNamesTest, NormalizeStripsPathCaseAndOneSuffix) {
  const Case cases[] = {
      {R"(D:\Program Files\Google\Chrome\Application\chrome.exe)", "chrome"},
      {"/usr/lib/firefox/firefox (deleted)", "firefox"},
      {" Code.EXE ", "code"},
      {"foo.exe.exe", "foo.exe"},
      {"dir/", ""},
      {"Safari.app", "safari"},
      {"chrome.exe (deleted)", "chrome"},
      {"Ab (DELETED)", "ab"},
      {" (deleted)", "(deleted)"},  // the leading blank is trimmed before the suffix test
      {".exe", ""},
      {"notes.txt", "notes.txt"},
      {R"(A\B/X.BIN)", "x"},
      {"a.b", "a.b"},
      {"ĐỘNG.EXE", "động"},
      {"name .exe", "name"},  // trimmed again after the suffix is gone
      {"", ""},
  };
  for (const auto& [raw, expected] : cases) EXPECT_EQ(normalize_process_name(raw), expected) << raw;
}

TEST(ProcessNamesTest, BrowserProcessesAndTheirDisplayNames) {
  // (process name, display name); "" marks a name that is not a browser executable.
  const Case cases[] = {
      {R"(D:\Apps\Opera GX.exe)", "Opera"},
      {"Google Chrome", "Google Chrome"},
      {"chromium-browser", "Google Chrome"},
      {"/usr/bin/firefox-esr", "Mozilla Firefox"},
      {"MSEDGE.EXE", "Microsoft Edge"},
      {"browser", "Cốc Cốc"},
      {"Cốc Cốc.exe", "Cốc Cốc"},
      {"epiphany", "GNOME Web"},
      {"safari technology preview", "Safari"},
      {"midori", "Browser"},  // a browser without a display name of its own
      {"chrome-beta", ""},
      {"notepad", ""},
      {"", ""},
  };
  for (const auto& [name, display] : cases) {
    EXPECT_EQ(is_browser_process(name), !display.empty()) << name;
    EXPECT_EQ(browser_display_name(name), display.empty() ? "Browser" : display) << name;
  }
}

TEST(ProcessNamesTest, DetectsBrowserByTitleEnding) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"Inbox - Gmail - GOOGLE CHROME", kBrowserGoogleChrome},
      {"Tab (Chế độ ẩn danh) - Google Chrome", kBrowserGoogleChrome},
      {"Page — Mozilla Firefox  ", kBrowserFirefox},
      {"Trang - Duyệt web riêng tư - Mozilla Firefox", kBrowserFirefox},
      {"Page - Microsoft\u200b Edge", kBrowserEdge},
      {"Page - Microsoft Edge (InPrivate)", kBrowserEdge},
      {"Docs - Brave Browser", kBrowserBrave},
      {"Home - Opera GX", kBrowserOpera},
      {"Start – Vivaldi", kBrowserVivaldi},
      {"Trang chủ - CỐC CỐC (ẨN DANH)", kBrowserCocCoc},
      {"Home - Chromium", kBrowserChromium},
      {"Home – Zen Browser", kBrowserZen},
      {"Onion — Tor Browser", kBrowserTor},
      {"Google Chrome", std::nullopt},  // the separator belongs to the ending
      {"Page - Safari", std::nullopt},  // not one of the title browsers
      {"   ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [title, expected] : cases) {
    EXPECT_EQ(detect_browser_from_title(title), expected) << title;
  }
}

TEST(ProcessNamesTest, BrowserAppNames) {
  const std::pair<std::string_view, bool> cases[] = {
      {"GNOME Web", true},
      {" Google Chrome ", true},
      {"MOZILLA FIREFOX", true},
      {"Midori", true},
      {"Falkon", true},
      {"Browser", true},
      {"Cốc Cốc", true},
      {"Zen Browser", true},
      {"Chrome Remote Desktop", false},
      {"Terminal", false},
      {"", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_browser_app_name(name), expected) << name;
}

TEST(ProcessNamesTest, EveryDisplayNameIsRecognisedAsBrowser) {
  // Stored rows carry display names; the store finds browser rows again through this invariant.
  for (const std::string_view key :
       {"chrome", "msedge", "firefox", "brave", "opera", "safari", "coccoc", "zen", "tor", "arc",
        "vivaldi", "falkon", "waterfox", "epiphany", "librewolf", "midori", "unknown"}) {
    EXPECT_TRUE(is_browser_app_name(browser_display_name(key))) << key;
  }
}

}  // namespace
}  // namespace quorlane::tracker::parser
