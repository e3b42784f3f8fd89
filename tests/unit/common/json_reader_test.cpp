#include "common/json_reader.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quorlane::json {
namespace {

TEST(JsonReaderTest, ParsesOneValueAndRefusesEverythingElse) {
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
  };
  for (const auto& c : cases) EXPECT_EQ(parse_strict(c.text).has_value(), c.ok) << c.text;
}

TEST(JsonReaderTest, KeepsRepeatedKeysInOrderAndFindsTheLast) {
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
