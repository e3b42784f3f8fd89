#include "tracker/parser/keyword_matcher.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace quorlane::tracker::parser {
namespace {

// The one-pass matcher must report exactly what a plain substring search finds.
TEST(KeywordMatcherTest, AgreesWithPlainSubstringSearch) {
  const std::vector<KeywordMatcher::Keyword> keywords{
      {"ai", 0},      {"poe", 1},         {"poetry", 2}, {"steam", 3}, {"steampowered", 4},
      {" - meet", 5}, {"cốc cốc", 6},     {"y8", 7},     {"gamek", 8}, {"game", 8},
      {"tiki -", 9},  {"đấu trường", 10}, {"aa", 11},    {"aaa", 12},  {"x.com", 127},
  };
  const KeywordMatcher matcher(keywords);
  const std::string_view texts[] = {
      "",
      "a",
      "ai",
      "poetry in spain",
      "steampowered.com",
      "project - meeting notes",
      "trang chủ - cốc cốc",
      "play y8 games",
      "gamek.vn",
      "tiki - shop",
      "tiki-",
      "đấu trường chân lý",
      "aaaa",
      "netflix.com",
      "po",
      "steam",
  };
  for (const std::string_view text : texts) {
    KeywordMatcher::Tags expected;
    for (const auto& k : keywords) {
      if (text.find(k.text) != std::string_view::npos) expected.set(k.tag);
    }
    EXPECT_EQ(matcher.match(text), expected) << text;
  }
}

}  // namespace
}  // namespace quorlane::tracker::parser
