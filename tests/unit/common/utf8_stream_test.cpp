#include "common/utf8_stream.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/text.hpp"

namespace quorlane::text {
namespace {

// Whatever the pieces, the check agrees with a check of the whole text: every text below split at
// every two places (characters cut in three included), and one far longer than a slice.
TEST(Utf8StreamTest, AgreesWithTheWholeTextWhereverItIsSplit) {
  const std::string texts[] = {
      "plain ASCII",
      "Tiếng Việt 日本語 😀",
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
      "a\xC3",      // cut short
      "a\xC3\x28",  // a lead byte without its continuation
      "\x80 a lone continuation",
      "\xE0\x80\xAF overlong",   // an overlong form
      "\xED\xA0\x80 surrogate",  // a UTF-16 surrogate written as UTF-8
      "\xF4\x90\x80\x80 past U+10FFFF",
      "\xF8\x88\x80\x80\x80 five bytes",
      "\xF0\x9F\x98",  // cut short at the end
      "\xC3\xA9\x80",  // one continuation too many
  };
  for (const std::string& text : texts) {
    const bool whole = is_valid_utf8(text);
    for (std::size_t a = 0; a <= text.size(); ++a) {
      for (std::size_t b = a; b <= text.size(); ++b) {
        Utf8Stream stream;
        const bool ok = stream.add(std::string_view(text).substr(0, a)) &&
                        stream.add(std::string_view(text).substr(a, b - a)) &&
                        stream.add(std::string_view(text).substr(b)) && stream.complete();
        EXPECT_EQ(ok, whole) << text << " split at " << a << " and " << b;
      }
    }
  }
  std::string long_text;
  while (long_text.size() < (std::size_t{3} << 20U)) long_text += "Tiếng Việt 😀 ";
  Utf8Stream stream;
  EXPECT_TRUE(stream.add(long_text) && stream.complete());
  long_text.insert(std::size_t{2} << 20U, "\xC3\x28");
  Utf8Stream damaged;
  EXPECT_FALSE(damaged.add(long_text) && damaged.complete());
}

}  // namespace
}  // namespace quorlane::text
