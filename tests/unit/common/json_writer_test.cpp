/*
 * Checks the JSON writer. append_double writes the shortest round-trip form, append_string escapes
 * only what JSON requires, and Writer chains calls into compact nested output. Writer inserts the
 * commas and keeps keys in the order written.
 */
#include "common/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace quorlane::json {
namespace {

struct DoubleCase {
  double value;
  const char* expected;
};

TEST(JsonWriterTest, DoublesUseShortestRoundTripForm) {
  // Integral values below 1e16 are written in full with ".0". From 1e16 up, and from 1e-7 down,
  // exponent form is used with no "+" or leading zeros, while 0.00001 stays plain. NaN and both
  // infinities become null.
  const DoubleCase cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {100.0, "100.0"},
      {6.0, "6.0"},
      {-2.0, "-2.0"},
      {0.1, "0.1"},
      {12.5, "12.5"},
      {33.3, "33.3"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1e21, "1e21"},
      {123456789012345680000.0, "1.2345678901234568e20"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1e-7, "1e-7"},
      {1.25e-6, "1.25e-6"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_double(out, c.value);
    EXPECT_EQ(out, c.expected) << "for " << c.value;
  }
}

TEST(JsonWriterTest, StringsEscapeQuotesBackslashAndControlCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\path", R"("C:\\path")"},
      {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"\x7f", "\"\x7f\""},
      {"THẾ GIỚI DI ĐỘNG", "\"THẾ GIỚI DI ĐỘNG\""},
      {"/slash", "\"/slash\""},
  };
  for (const auto& [input, expected] : cases) {
    std::string out;
    append_string(out, input);
    EXPECT_EQ(out, expected);
  }
}

TEST(JsonWriterTest, NestedRecordsAreCompactWithKeysInOrder) {
  std::string out;
  Writer w(out);
  // An empty optional is written as null, and unsigned 64-bit values are written in full. raw()
  // inserts its text verbatim after key().
  w.begin_object()
      .member("id", std::optional<std::int64_t>{})
      .member("name", "x")
      .member("count", std::int64_t{-3})
      .member("big", std::uint64_t{18446744073709551615ULL})
      .member("share", 50.0)
      .member("ok", true);
  w.key("list").begin_array().value(std::int64_t{1}).begin_object().end_object().null().end_array();
  w.key("empty").begin_array().end_array();
  w.key("raw").raw("[1,2]");
  w.end_object();
  EXPECT_EQ(out, R"({"id":null,"name":"x","count":-3,"big":18446744073709551615,"share":50.0,)"
                 R"("ok":true,"list":[1,{},null],"empty":[],"raw":[1,2]})");
}

}  // namespace
}  // namespace quorlane::json
