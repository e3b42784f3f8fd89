/*
 * Checks the strict JSON reader. parse_strict accepts exactly one value surrounded by optional
 * whitespace and refuses anything else, including values nested deeper than kMaxNestingDepth.
 * find_member and take_member look up object members while keeping repeated keys in written order,
 * and take_member leaves null behind. plain_decimal prints doubles without an exponent.
 */
#include "common/json_reader.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace quorlane::json {
namespace {

TEST(JsonReaderTest, ParsesOneValueAndRefusesEverythingElse) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text;
    bool ok;
  };
  const Case cases[] = {
      {" {\"a\":[1,2.5,\"x\",null,true]}\r\n\t", true},
      {"\"\xC3\xA9\"", true},
      {"", false},
      {"   ", false},
      {"{} x", false},
      {"{}{}", false},
      {"\xEF\xBB\xBF{}", false},
      {"\"\xC3\"", false},
      {"{\"a\":1,}", false},
      {"/* c */ {}", false},
      {R"("a\u0000b")", true},
      {"{}\0garbage"sv, false},
      {"{}\0"sv, false},
      {"\0{}"sv, false},
      {"[1,\0 2]"sv, false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_strict(c.text).has_value(), c.ok) << c.text;
}

TEST(JsonReaderTest, KeepsRepeatedKeysInOrderAndFindsTheLast) {
  // The object keeps all three members a, b, a. find_member returns the last "a" (4), compares
  // keys case-sensitively, and gives nullptr for a missing key or a non-object.
  auto v = parse_strict(R"({"a":1,"b":{"c":2,"c":3},"a":4})");
  ASSERT_TRUE(v);
  ASSERT_EQ(v->get_ref<const Value::object_t&>().size(), 3u);
  EXPECT_EQ(find_member(*v, "a")->get<int>(), 4);
  const Value* b = find_member(*v, "b");
  ASSERT_EQ(b->get_ref<const Value::object_t&>().size(), 2u);
  EXPECT_EQ(find_member(*b, "c")->get<int>(), 3);
  EXPECT_EQ(find_member(*v, "A"), nullptr);
  EXPECT_EQ(find_member(Value::array(), "a"), nullptr);
}

// For example, nested(3, "x") gives "[[[x]]]".
std::string nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// A value nested 100,000 deep followed by another member used to overflow the stack: adding the
// member copied the nested value recursively. Depth is bounded now, and past the bound the text
// is refused like any other malformed input.
TEST(JsonReaderTest, RefusesNestingBeyondTheBoundWithoutExhaustingTheStack) {
  const std::string at_bound = nested(kMaxNestingDepth);
  const std::string past_bound = nested(kMaxNestingDepth + 1);
  // Opens kMaxNestingDepth + 1 objects of the form {"a": around the number 1, then closes them
  // all.
  const std::string objects_past_bound = [] {
    std::string text;
    for (std::size_t i = 0; i <= kMaxNestingDepth; ++i) text += R"({"a":)";
    text += "1";
    text.append(kMaxNestingDepth + 1, '}');
    return text;
  }();
  struct Case {
    const char* label;
    std::string text;
    bool ok;
  };
  // In the last case the outer object counts as one level and the kMaxNestingDepth - 1 arrays
  // bring it to exactly the bound, so it is accepted. The further members that follow, including
  // the two-level array, do not add to it. The unclosed million brackets must be refused without
  // exhausting the stack.
  const Case cases[] = {
      {"array at the bound", at_bound, true},
      {"array one past the bound", past_bound, false},
      {"objects one past the bound", objects_past_bound, false},
      {"deep value then another member",
       R"({"id":1,"cmd":"save_theme","args":{"theme":)" + nested(100'000) + R"(,"x":1}})", false},
      {"deep value left open", std::string(1'000'000, '['), false},
      {"deep member at the bound, then many members",
       R"({"a":)" + nested(kMaxNestingDepth - 1) + std::string(R"(,"b":1)") + R"(,"c":[[1]]})",
       true},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_strict(c.text);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.label;
    // error() is read only when the parse actually failed, so a case that wrongly succeeds does
    // not call error() on a value.
    if (!c.ok && !parsed) {
      EXPECT_FALSE(parsed.error().empty()) << c.label;
    }
  }
  // The message names 128, the value of kMaxNestingDepth.
  EXPECT_EQ(parse_strict(past_bound).error(), "JSON nested deeper than 128 levels");
}

// Members stay in written order (a repeated key included) however the nesting goes, and a
// member moved out with take_member leaves null where it was.
TEST(JsonReaderTest, KeepsOrderAcrossNestingAndMovesMembersOut) {
  auto v = parse_strict(R"({"x":[{"k":1,"k":[2,{"m":3}]}],"y":{"z":[]},"x":"last"})");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->dump(), R"({"x":[{"k":1,"k":[2,{"m":3}]}],"y":{"z":[]},"x":"last"})");
  auto y = take_member(*v, "y");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->dump(), R"({"z":[]})");
  auto x = take_member(*v, "x");
  ASSERT_TRUE(x);
  EXPECT_EQ(*x, "last");
  // take_member("x") took the last "x", "last", and left null in its place; the first "x" is
  // untouched. A missing key or a non-object gives an empty result.
  EXPECT_EQ(v->dump(), R"({"x":[{"k":1,"k":[2,{"m":3}]}],"y":null,"x":null})");
  EXPECT_FALSE(take_member(*v, "nothing"));
  Value array = Value::array();
  EXPECT_FALSE(take_member(array, "x"));
}

// Integral values get ".0", small values are written out in full with leading zeros, and large
// ones use the shortest round-trip digits padded with zeros. Infinity is written as "inf".
TEST(JsonReaderTest, PlainDecimalNeverUsesAnExponent) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {1.5, "1.5"},
      {1000.0, "1000.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {1e-7, "0.0000001"},
      {1e21, "1000000000000000000000.0"},
      {18446744073709551616.0, "18446744073709552000.0"},
      {-12.25, "-12.25"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_decimal(c.value), c.expected);
}

}  // namespace
}  // namespace quorlane::json
