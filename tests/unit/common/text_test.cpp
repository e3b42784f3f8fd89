/*
 * Checks the Unicode text helpers: to_lower with full case mapping, trim of Unicode white space,
 * UTF-8 validation and repair, ASCII case-insensitive comparison, and escape_control, which makes
 * control characters visible.
 */
#include "common/text.hpp"

#include <gtest/gtest.h>

namespace quorlane::text {
namespace {

TEST(TextTest, LowerCaseFollowsFullUnicodeRules) {
  // Non-ASCII capitals are lowered too, not only A to Z, and the result can be longer than the
  // input.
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
  // Stray bytes and sequences cut off at the end are invalid; to_valid_utf8 replaces the bad byte
  // with a replacement sequence. equals_ascii_ignore_case also requires equal length.
  EXPECT_TRUE(is_valid_utf8("ok ĐỘNG"));
  EXPECT_FALSE(is_valid_utf8("bad \xff byte"));
  EXPECT_FALSE(is_valid_utf8("\xe1\xba"));
  EXPECT_EQ(to_valid_utf8("bad \xff byte"), "bad \xEF\xBF\xBD byte");
  EXPECT_TRUE(equals_ascii_ignore_case("ALL", "all"));
  EXPECT_FALSE(equals_ascii_ignore_case("alls", "all"));
}

TEST(TextTest, EscapeControlLeavesNothingATerminalWouldObey) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"Acme \xC4\x90\xE1\xBB\x98NG", "Acme \xC4\x90\xE1\xBB\x98NG"},
      {"\x1B]0;pwned\x07", R"(\u001B]0;pwned\u0007)"},
      {"a\r\nb\tc\x7F", R"(a\u000D\u000Ab\u0009c\u007F)"},
      {"\xC2\x9B[31m", R"(\u009B[31m)"},  // the one-character CSI
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},
      {"bad \xFF", "bad \xEF\xBF\xBD"},
      {std::string_view("nul\0", 4), R"(nul\u0000)"},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_control(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quorlane::text
