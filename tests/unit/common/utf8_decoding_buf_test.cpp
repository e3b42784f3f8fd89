#include "common/utf8_decoding_buf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <istream>
#include <iterator>
#include <string>
#include <utility>

namespace quorlane::text {
namespace {

// Hands over at most `step` bytes a read, so that characters are cut between reads.
class Trickle final : public std::streambuf {
 public:
  Trickle(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}

 protected:
  std::streamsize xsgetn(char* out, std::streamsize wanted) override {
    const std::size_t count =
        std::min({static_cast<std::size_t>(wanted), step_, bytes_.size() - at_});
    std::copy_n(bytes_.data() + at_, count, out);
    at_ += count;
    return static_cast<std::streamsize>(count);
  }

 private:
  std::string bytes_;
  std::size_t step_;
  std::size_t at_ = 0;
};

std::string decoded(const std::string& bytes, std::size_t step) {
  Trickle source(bytes, step);
  Utf8DecodingBuf decoding(source);
  std::istream in(&decoding);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(text);
  return out;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The texts a browser's decoder gives for these bytes, however the reads cut them.
TEST(Utf8DecodingBufTest, GivesTheTextABrowserReadsWhereverTheReadsCutIt) {
  const std::string r(kReplacement);
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {R"({"intervals":[]})", R"({"intervals":[]})"},
      {"Tiếng Việt 日本語 😀", "Tiếng Việt 日本語 😀"},
      {"\xEF\xBB\xBF[]", "[]"},                        // a byte-order mark goes
      {"[]\xEF\xBB\xBF", "[]\xEF\xBB\xBF"},            // only at the start
      {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // and only one
      {"\xEF\xBB", r},                                 // a mark cut short is no mark
      {"a\xFF b", "a" + r + " b"},
      {"a\xE2\x82"
       "b",
       "a" + r + "b"},                      // a character cut short: one replacement
      {"\xC0\xAF", r + r},                  // an overlong form: one for each byte
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
      {"\x80\x80", r + r},
      {"x\xF0\x9F\x98", "x" + r},  // cut short at the end
      {"\xF0\x9F\x98\x80\xC3", "😀" + r},
  };
  for (const auto& c : cases) {
    for (const std::size_t step :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, c.bytes.size()}) {
      EXPECT_EQ(decoded(c.bytes, std::max<std::size_t>(step, 1)), c.text)
          << "bytes " << testing::PrintToString(c.bytes) << " read " << step << " at a time";
    }
  }
}

// Texts longer than the buffer's blocks, and replacements that make the text three times longer
// than the bytes read.
TEST(Utf8DecodingBufTest, LongTextsComeWhole) {
  const std::string mixed = repeated("Việt😀\xFF{}", 40'000);
  const std::string mixed_text = repeated("Việt😀\xEF\xBF\xBD{}", 40'000);
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {repeated("\xFF", 200'000), repeated(kReplacement, 200'000)},
      {mixed, mixed_text},
      {"\xEF\xBB\xBF" + mixed, mixed_text},
  };
  for (const auto& c : cases) {
    for (const std::size_t step : {std::size_t{7}, c.bytes.size()}) {
      const std::string text = decoded(c.bytes, step);
      EXPECT_EQ(text.size(), c.text.size()) << step;
      EXPECT_TRUE(text == c.text) << step;
    }
  }
}

}  // namespace
}  // namespace quorlane::text
