// The window's background before the page paints: the stylesheet's colour for the stored theme
// and palette, so opening the window shows no frame of another colour.
#include "shell/page_background.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace quorlane::shell {
namespace {

std::string hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// Every "--theme-bg" of the stylesheet by its rule: "light default", "dark nord" and so on.
std::map<std::string, std::string> stylesheet_backgrounds() {
  std::ifstream file(QUORLANE_PAGE_STYLESHEET);
  std::stringstream text;
  text << file.rdbuf();
  const std::string css = text.str();
  const std::regex rule(
      R"css(:root(\.dark)?(?:\[data-palette="([a-z]+)"\])?\s*\{[^}]*--theme-bg:\s*(#[0-9a-f]{6}))css");
  std::map<std::string, std::string> found;
  for (std::sregex_iterator it(css.begin(), css.end(), rule), end; it != end; ++it) {
    const std::string shade = (*it)[1].matched ? "dark" : "light";
    const std::string palette = (*it)[2].matched ? (*it)[2].str() : "default";
    found[shade + " " + palette] = (*it)[3].str();
  }
  return found;
}

TEST(PageBackgroundTest, MatchesTheStylesheetForEveryPaletteAndShade) {
  const auto backgrounds = stylesheet_backgrounds();
  ASSERT_EQ(backgrounds.size(), 24U);
  for (const auto& [rule, colour] : backgrounds) {
    const std::string shade = rule.substr(0, rule.find(' '));
    const std::string palette = rule.substr(rule.find(' ') + 1);
    EXPECT_EQ(hex(page_background(shade, palette, false)), colour) << rule;
  }
}

TEST(PageBackgroundTest, SystemThemeFollowsTheDesktopAndUnknownPalettesAreTheDefault) {
  struct Case {
    const char* theme;
    const char* palette;
    bool system_dark;
    const char* expected;
  };
  const Case cases[] = {
      {"system", "nord", true, "#1a1e28"},
      {"system", "nord", false, "#f4f6f9"},
      {"light", "nord", true, "#f4f6f9"},
      {"dark", "nord", false, "#1a1e28"},
      {"", "", true, "#0b0f19"},
      {"dark", "missing", false, "#0b0f19"},
      {"Dark", "default", false, "#f8fafc"},
      {"light", "NORD", false, "#f8fafc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(page_background(c.theme, c.palette, c.system_dark)), c.expected)
        << c.theme << " " << c.palette << " " << c.system_dark;
  }
}

// What the window writes itself on the page's background (the message that the view stopped)
// takes the page's text colour of the same shade, so it never reads light on light.
TEST(PageBackgroundTest, TextFollowsTheSameShadeAsTheBackground) {
  struct Case {
    const char* theme;
    bool system_dark;
    const char* expected;
  };
  const Case cases[] = {
      {"dark", false, "#f1f5f9"},
      {"light", true, "#0f172a"},
      {"system", true, "#f1f5f9"},
      {"system", false, "#0f172a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(page_text(c.theme, c.system_dark)), c.expected)
        << c.theme << " " << c.system_dark;
  }
}

}  // namespace
}  // namespace quorlane::shell
