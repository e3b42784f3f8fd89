#include "common/text.hpp"

#include <gtest/gtest.h>

namespace quorlane::text {
namespace {

TEST(TextTest, LowerCaseFollowsFullUnicodeRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"Visual Studio CODE", "visual studio code"},
      {"THẾ GIỚI DI ĐỘNG", "thế giới di động"},
      {"ÀÉÎÕÜ", "àéîõü"},
      {"ΟΔΟΣ", "οδος"},    // final sigma
      {"İ", "i\xcc\x87"},  // one character becomes two
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(to_lower(input), expected) << input;
}

TEST(TextTest, TrimRemovesUnicodeWhiteSpaceOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"  name \n", "name"},
      {"\xc2\xa0name\xe3\x80\x80", "name"},  // no-break space, ideographic space
      {"\t\r\n ", ""},
      {"a b", "a b"},
      {"x\xe2\x80\x8b", "x\xe2\x80\x8b"},  // zero-width space is not white space
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(trim(input), expected) << input;
}

TEST(TextTest, Utf8ValidityAndRepair) {
  EXPECT_TRUE(is_valid_utf8("ok ĐỘNG"));
  EXPECT_FALSE(is_valid_utf8("bad \xff byte"));
  EXPECT_FALSE(is_valid_utf8("\xe1\xba"));
  EXPECT_EQ(to_valid_utf8("bad \xff byte"), "bad \xEF\xBF\xBD byte");
  EXPECT_TRUE(equals_ascii_ignore_case("ALL", "all"));
  EXPECT_FALSE(equals_ascii_ignore_case("alls", "all"));
}

}  // namespace
}  // namespace quorlane::text
