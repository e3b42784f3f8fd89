#include "tracker/parser/classifier.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace quorlane::tracker::parser {
namespace {

struct Case {
  std::string_view process;
  std::string_view title;
  std::string_view app;
  std::string_view category;
  std::optional<std::string_view> site;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const Classification got = classify_activity(c.process, c.title);
    EXPECT_EQ(got.app_name, c.app) << c.process << " | " << c.title;
    EXPECT_EQ(got.category, c.category) << c.process << " | " << c.title;
    EXPECT_EQ(got.site_domain, c.site) << c.process << " | " << c.title;
  }
}

constexpr std::string_view kCore = "Core Work";
constexpr std::string_view kAi = "AI & LLMs";
constexpr std::string_view kReading = "Research & Reading";
constexpr std::string_view kComm = "Communication";
constexpr std::string_view kLeisure = "Leisure & Social";
constexpr std::string_view kGaming = "Gaming";
constexpr std::string_view kOther = "Other";
constexpr std::nullopt_t kNoSite = std::nullopt;

TEST(ClassifierTest, BrowserTitlesGoThroughTheSiteRules) {
  expect_cases({
      {"chrome.exe", "GitHub - Google Chrome", "Google Chrome", kCore, "github.com"},
      {"chrome.exe", "New Tab - Google Chrome", "Google Chrome", kReading, kNoSite},
      {"chrome.exe", "Tab mới", "Google Chrome", kReading, kNoSite},
      {"chrome.exe", "chrome://settings", "Google Chrome", kReading, kNoSite},
      {"chrome.exe", "report.pdf - Google Chrome", "Google Chrome", kReading, "PDF Document"},
      {"brave", "notes.md - Brave", "Brave", kCore, "Local Document"},
      {"chrome.exe", "Gmail - Inbox (3) - Google Chrome (Incognito)", "Google Chrome", kComm,
       "mail.google.com"},
      {"chrome.exe", "Threads • Instagram - Google Chrome", "Google Chrome", kLeisure,
       "threads.net"},
      {"firefox", "Project - meeting notes", "Mozilla Firefox", kComm, "meet.google.com"},
      {"firefox", "Poetry in Spain", "Mozilla Firefox", kAi, "poe.com"},
      {"firefox", "Home / X", "Mozilla Firefox", kLeisure, "x.com"},
      {"msedge.exe", "Draft manuscript - Word", "Microsoft Edge", kReading, "Word"},
      {"msedge.exe", "Manus agent - Microsoft Edge", "Microsoft Edge", kAi, "manus.im"},
      {"opera", "Q3 sync | Teams meeting", "Opera", kComm, "teams.microsoft.com"},
      {"vivaldi", "Meet: daily standup", "Vivaldi", kComm, "meet.google.com"},
      // Vietnamese titles match their lower-case rules after full Unicode case folding.
      {"coccoc", "THẾ GIỚI DI ĐỘNG - Cốc Cốc", "Cốc Cốc", kLeisure, "thegioididong.com"},
      {"chrome", "TUỔI TRẺ ONLINE - Google Chrome (ẩn danh)", "Google Chrome", kReading,
       "tuoitre.vn"},
      {"chrome", "Tìm trên Google - Google Chrome", "Google Chrome", kReading, "google.com"},
  });
}

TEST(ClassifierTest, FirstSiteRuleInOrderWins) {
  expect_cases({
      {"chrome", "github vs youtube - Google Chrome", "Google Chrome", kCore, "github.com"},
      {"chrome", "youtube video about github", "Google Chrome", kCore, "github.com"},
      {"chrome", "ChatGPT on GitHub", "Google Chrome", kAi, "chatgpt.com"},
      {"chrome", "Threads on Instagram", "Google Chrome", kLeisure, "threads.net"},
      {"chrome", "Instagram", "Google Chrome", kLeisure, "instagram.com"},
      {"chrome", "League of Legends on Steam", "Google Chrome", kGaming, "leagueoflegends.com"},
      {"chrome", "Riot Games: League of Legends", "Google Chrome", kGaming, "riotgames.com"},
  });
}

TEST(ClassifierTest, UnknownSitesFallBackToTheTitleEnd) {
  expect_cases({
      {"chrome", "My page - Part.One.Two - Google Chrome", "Google Chrome", kReading,
       "part.one.two"},
      {"chrome", "ABC - top.game.box1", "Google Chrome", kGaming, "top.game.box1"},
      {"chrome", "Game Hub - Super Game", "Google Chrome", kReading, "Super Game"},
      {"chrome", "foo - 12345", "Google Chrome", kReading, kNoSite},
      {"chrome", "plain page title", "Google Chrome", kReading, kNoSite},
      // The endings are case-sensitive: a lower-case one stays and becomes the label.
      {"chrome", "page - google chrome", "Google Chrome", kReading, "google chrome"},
      // The private-mode marker goes before the fallback looks at the end.
      {"msedge", "Docs - notes.example.org (InPrivate) - Microsoft Edge", "Microsoft Edge",
       kReading, "notes.example.org"},
      {"midori", "A page - My Site", "Browser", kReading, "My Site"},
  });
}

TEST(ClassifierTest, PlaceholderProcessesAreBrowsersOnlyByTitle) {
  expect_cases({
      {"unknown.exe", "Inbox - Gmail - Google Chrome", "Google Chrome", kComm, "mail.google.com"},
      {"Unknown", "Home - Chromium", "Google Chrome", kReading, kNoSite},
      {"xdg-dbus-proxy", "Chat - Zalo — Mozilla Firefox", "Mozilla Firefox", kComm, "chat.zalo.me"},
      {"/usr/bin/bwrap", "Q1 plan - Sheets – Vivaldi", "Vivaldi", kReading, "Sheets"},
      {"flatpak", "Trang chủ - Cốc Cốc", "Cốc Cốc", kReading, kNoSite},
      {"", "Hidden service — Tor Browser", "Tor Browser", kReading, kNoSite},
      {"unknown", "plain title", "Unknown", kOther, kNoSite},
      {"kthreadd", "Spotify", "Kthreadd", kLeisure, kNoSite},
      {"", "", "Unknown App", kOther, kNoSite},
      {"", "chatgpt", "Unknown App", kAi, kNoSite},
      // A real program keeps its own name whatever its title ends with.
      {"gedit", "notes - Google Chrome", "Text Editor", kCore, kNoSite},
  });
}

TEST(ClassifierTest, ProcessNameIsNormalisedTwice) {
  expect_cases({
      {"foo.exe.exe", "", "Foo", kOther, kNoSite},
      {"Chrome (deleted).exe", "GitHub - Google Chrome", "Google Chrome", kCore, "github.com"},
      {"CODE.EXE.EXE", "main.cpp", "Visual Studio Code", kCore, kNoSite},
      // Once normalised this is "unknown.exe", which is not a placeholder.
      {"unknown.exe.exe", "Inbox - Gmail - Google Chrome", "Unknown", kOther, kNoSite},
  });
}

TEST(ClassifierTest, ProgramsByTableOrTitleKeywords) {
  expect_cases({
      {"Code.exe", "YouTube - Spotify", "Visual Studio Code", kCore, kNoSite},
      {R"(C:\Office\WINWORD.EXE)", "Report.docx", "Microsoft Word", kCore, kNoSite},
      {"/usr/bin/gnome-terminal-server (deleted)", "~", "Terminal", kCore, kNoSite},
      {"steam", "", "Steam", kGaming, kNoSite},
      {"quorlane", "Quorlane", "Quorlane", kOther, kNoSite},
      {"system.exe", "Spotify Premium", "System", kLeisure, kNoSite},
      {"/usr/bin/foo", "hello world", "Foo", kOther, kNoSite},
      {"my-tool", "steam and spotify", "My-tool", kGaming, kNoSite},
      {"my-tool", "notes - kiro", "My-tool", kCore, kNoSite},
      {"my-tool", "manuscript", "My-tool", kOther, kNoSite},
      {"my-tool", "Manus planner", "My-tool", kAi, kNoSite},
      {"my-tool", "Invoice.PDF", "My-tool", kReading, kNoSite},
      {"my-tool", "Battle.net launcher", "My-tool", kGaming, kNoSite},
      {"my-tool", "Team chat - Zalo", "My-tool", kComm, kNoSite},
      {"ßtool", "", "SStool", kOther, kNoSite},
      {"élan", "", "Élan", kOther, kNoSite},
  });
}

TEST(ClassifierTest, MalformedTextNeverBreaksClassification) {
  // Ill-formed UTF-8 is folded to U+FFFD where text is lower-cased; nothing reads past a buffer.
  expect_cases({
      {"\xffname", "", "\xef\xbf\xbdname", kOther, kNoSite},
      {"chrome", "\xff - Google Chrome", "Google Chrome", kReading, kNoSite},
      {"chrome", "\xe1\xba", "Google Chrome", kReading, kNoSite},
      {"\xe1", "\xe1 - Google Chrome", "\xef\xbf\xbd", kOther, kNoSite},
      {"unknown", std::string_view("x - a\0b - Google Chrome", 23), "Google Chrome", kReading,
       std::string_view("a\0b", 3)},
  });
}

}  // namespace
}  // namespace quorlane::tracker::parser
