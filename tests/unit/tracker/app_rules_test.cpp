#include "tracker/parser/app_rules.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>

#include "tracker/parser/process_names.hpp"

namespace quorlane::tracker::parser {
namespace {

TEST(AppRulesTest, TableHoldsEveryProgramOnceWithItsCategory) {
  // (category) -> (display names, process names); a lost or duplicated line changes the counts.
  const std::map<std::string_view, std::pair<std::size_t, std::size_t>> expected{
      {"Core Work", {93, 200}},
      {"AI & LLMs", {10, 11}},
      {"Communication", {19, 33}},
      {"Research & Reading", {5, 9}},
      {"Leisure & Social", {18, 31}},
      {"Gaming", {14, 25}},
      {"Other", {19, 38}},
  };
  std::map<std::string_view, std::set<std::string_view>> displays;
  std::map<std::string_view, std::size_t> names;
  for (const auto& [name, app] : known_apps()) {
    displays[app.category].insert(app.app_name);
    ++names[app.category];
    // Keys are looked up after normalisation, so each must already be normalised.
    EXPECT_EQ(normalize_process_name(name), name);
  }
  EXPECT_EQ(known_apps().size(), 347u);
  for (const auto& [category, counts] : expected) {
    EXPECT_EQ(displays[category].size(), counts.first) << category;
    EXPECT_EQ(names[category], counts.second) << category;
  }
}

TEST(AppRulesTest, KnownProgramIgnoresTitleAndUnknownOneIsNamedAfterItself) {
  const struct {
    std::string_view process;
    std::string_view title;
    std::string_view app;
    std::string_view category;
  } cases[] = {
      {"WINWORD.EXE", "chatgpt", "Microsoft Word", "Core Work"},
      {"zoom.us", "", "Zoom", "Communication"},
      {"battle.net", "", "Battle.net", "Gaming"},
      {"studio64.exe", "", "Android Studio", "Core Work"},
      {"", "Meeting in Zoom", "Unknown App", "Communication"},
      {"   ", "Telegram and ChatGPT", "Unknown App", "AI & LLMs"},
      {"x-tool", "ÉDITION SPOTIFY", "X-tool", "Leisure & Social"},
      {"x-tool", "acrobat on steam", "X-tool", "Research & Reading"},
      {"x-tool", "rezuvida - Discord", "X-tool", "Core Work"},
  };
  for (const auto& c : cases) {
    const AppClassification got = classify_app(c.process, c.title);
    EXPECT_EQ(got.app_name, c.app) << c.process << " | " << c.title;
    EXPECT_EQ(got.category, c.category) << c.process << " | " << c.title;
  }
}

}  // namespace
}  // namespace quorlane::tracker::parser
