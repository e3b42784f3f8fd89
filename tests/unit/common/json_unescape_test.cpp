/*
 * Checks unescape_string_in_place, which rewrites a buffer holding exactly one JSON string literal
 * into its decoded UTF-8 text and returns true. On any other input it returns false and leaves the
 * buffer unchanged. The last test runs append_string's output for every byte value back through
 * it.
 */
#include "common/json_unescape.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/json_writer.hpp"

namespace quorlane::json {
namespace {

struct UnescapeCase {
  std::string json;
  std::string text;
};

TEST(JsonUnescapeTest, AJsonStringBecomesItsTextInTheSameBuffer) {
  const UnescapeCase cases[] = {
      {R"("")", ""},
      {R"("plain")", "plain"},
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u0000\u001f")", std::string("\0\x1f", 2)},
      {R"("caf\u00e9 \u00E9")", "caf\xc3\xa9 \xc3\xa9"},
      {R"("\u20ac")", "\xe2\x82\xac"},
      {"\"raw \xe2\x80\x94 \xf0\x9f\x98\x80\"", "raw \xe2\x80\x94 \xf0\x9f\x98\x80"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      // A surrogate without its pair reads as U+FFFD, as the page's UTF-8 decoder reads it.
      {R"("a\ud83db")",
       "a\xef\xbf\xbd"
       "b"},
      {R"("\ude00")", "\xef\xbf\xbd"},
      {R"("\ud83d\u0041")",
       "\xef\xbf\xbd"
       "A"},
      {R"("\ud83d")", "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    std::string json = c.json;
    EXPECT_TRUE(unescape_string_in_place(json)) << c.json;
    EXPECT_EQ(json, c.text) << c.json;
  }
}

TEST(JsonUnescapeTest, AnythingButOneStringIsLeftAsItIs) {
  for (const std::string json :
       {"", R"(")", "null", R"({"a":1})", R"(["a"])", R"("a","b")", R"("a"b")", R"("a\")",
        R"("\x")", R"("\u12")", R"("\u12g4")", R"("\ud83d\u12")", "\"tab\there\"", R"( "a")"}) {
    std::string copy = json;
    EXPECT_FALSE(unescape_string_in_place(copy)) << json;
    EXPECT_EQ(copy, json);
  }
}

// Whatever the writer escapes comes back exactly, raw bytes above 0x7f included.
TEST(JsonUnescapeTest, UndoesTheWriterOverEveryByte) {
  // Every byte from 1 to 255, twice, followed by a NUL, reaches every escape the writer produces.
  std::string text;
  for (int round = 0; round < 2; ++round) {
    for (int c = 1; c < 256; ++c) text.push_back(static_cast<char>(c));
  }
  text += std::string("\0 end", 5);
  std::string json;
  append_string(json, text);
  EXPECT_TRUE(unescape_string_in_place(json));
  EXPECT_EQ(json, text);
}

}  // namespace
}  // namespace quorlane::json
