/*
 * Checks that ArgReader, built from a command name and a parsed payload, reads each kind of
 * argument under the key "k" and refuses bad input with one exact text. Each case holds a JSON
 * payload, a read function that turns the result into "ok:<value>" or the error text, and the
 * expected string. The loops parse each payload strictly, wrap it in an ArgReader named "cmd" and
 * compare. Records are read through the kDay field table, either from an object by field name or
 * from an array by field order.
 */
#include "commands/arg_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorlane::commands {
namespace {

// The four members are declared in the same order as kDayFields, and an array form must follow
// that order.
struct Day {
  std::string date_str;
  std::string day_label;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

// Each entry pairs a JSON name with a decoder that writes one member. The array form is read in
// this order, so ["d","l",1,2] fills date_str, day_label, start_ms and end_ms in turn.
constexpr json::FieldSpec<Day> kDayFields[] = {
    {"date_str", json::field_decoder<Day, std::string, &Day::date_str, json::decode_string>},
    {"day_label", json::field_decoder<Day, std::string, &Day::day_label, json::decode_string>},
    {"start_ms", json::field_decoder<Day, std::int64_t, &Day::start_ms, json::decode_i64>},
    {"end_ms", json::field_decoder<Day, std::int64_t, &Day::end_ms, json::decode_i64>},
};
// "DayRange" is the name shown in type and length refusals, for example "expected struct DayRange
// with 4 elements".
constexpr json::RecordSpec<Day> kDay{"DayRange", kDayFields};

// The parse result is dereferenced unchecked, so every payload in the tables must be valid JSON.
shell::Payload payload(const char* text) { return *json::parse_strict(text); }

// The answer of one read as "ok:<value>" or the error text.
template <typename T>
std::string outcome(const Result<T>& r) {
  // An error goes back as it is, so each expected refusal carries the whole kPre-prefixed message.
  if (!r) return r.error();
  // The branch is chosen at compile time. Strings are appended raw, and bool becomes the words
  // true or false, because std::to_string would give 1 or 0.
  if constexpr (std::is_same_v<T, std::string>) {
    return "ok:" + *r;
  } else if constexpr (std::is_same_v<T, bool>) {
    return *r ? "ok:true" : "ok:false";
  } else {
    return "ok:" + std::to_string(*r);
  }
}

// This overload wins for optional results. An empty optional renders as "ok:none", and a present
// value is rewrapped as a plain Result<T>, so -7 renders as "ok:-7".
template <typename T>
std::string outcome(const Result<std::optional<T>>& r) {
  if (!r) return r.error();
  if (!*r) return "ok:none";
  return outcome(Result<T>(**r));
}

// read is a plain function pointer, so one table can mix every kind of read.
struct Case {
  const char* payload;
  std::string (*read)(const ArgReader&);
  std::string expected;
};

std::string read_i64(const ArgReader& a) { return outcome(a.i64("k")); }
std::string read_u64(const ArgReader& a) { return outcome(a.u64("k")); }
// 2000 is the default. The cases show that null, a missing key and a payload that is not an object
// all give "ok:2000".
std::string read_u32(const ArgReader& a) { return outcome(a.optional_u32("k", 2000)); }
std::string read_opt_i64(const ArgReader& a) { return outcome(a.optional_i64("k")); }
std::string read_bool(const ArgReader& a) { return outcome(a.boolean("k")); }
std::string read_opt_bool(const ArgReader& a) { return outcome(a.optional_boolean("k")); }
std::string read_text(const ArgReader& a) { return outcome(a.text("k")); }
std::string read_opt_text(const ArgReader& a) { return outcome(a.optional_text("k")); }
// The four fields are joined with '|', so one expected string checks every member and its order.
std::string read_day(const ArgReader& a) {
  auto r = a.record("k", kDay);
  if (!r) return r.error();
  return "ok:" + r->date_str + "|" + r->day_label + "|" + std::to_string(r->start_ms) + "|" +
         std::to_string(r->end_ms);
}
// Only the count is rendered, because the single-record cases already check the field values.
std::string read_days(const ArgReader& a) {
  auto r = a.records("k", kDay);
  if (!r) return r.error();
  return "ok:" + std::to_string(r->size());
}

// Every refusal starts with this prefix, naming the key and the command given to ArgReader in the
// loops.
const std::string kPre = "invalid args `k` for command `cmd`: ";

TEST(ArgReaderTest, EveryKindAcceptsAndRefusesAsSpecified) {
  // Integers written with a fraction or an exponent are refused as floating point: 1e3 is reported
  // as `1000.0`. A value above the u64 range is parsed as a double, so its text appears rounded.
  const Case cases[] = {
      // signed 64-bit
      {R"({"k":-9223372036854775808})", read_i64, "ok:-9223372036854775808"},
      {R"({"k":9223372036854775807})", read_i64, "ok:9223372036854775807"},
      {R"({"k":9223372036854775808})", read_i64,
       kPre + "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"k":1.5})", read_i64, kPre + "invalid type: floating point `1.5`, expected i64"},
      {R"({"k":1000.0})", read_i64, kPre + "invalid type: floating point `1000.0`, expected i64"},
      {R"({"k":1e3})", read_i64, kPre + "invalid type: floating point `1000.0`, expected i64"},
      {R"({"k":null})", read_i64, kPre + "invalid type: null, expected i64"},
      {R"({"k":"5"})", read_i64, kPre + "invalid type: string \"5\", expected i64"},
      {R"({"k":[1]})", read_i64, kPre + "invalid type: sequence, expected i64"},
      {R"({"k":{}})", read_i64, kPre + "invalid type: map, expected i64"},
      {R"({"K":1})", read_i64, kPre + "command cmd missing required key k"},
      {R"([1])", read_i64, kPre + "command cmd missing required key k"},
      // unsigned 64-bit
      {R"({"k":18446744073709551615})", read_u64, "ok:18446744073709551615"},
      {R"({"k":-5})", read_u64, kPre + "invalid value: integer `-5`, expected u64"},
      {R"({"k":18446744073709551616})", read_u64,
       kPre + "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {R"({"k":true})", read_u64, kPre + "invalid type: boolean `true`, expected u64"},
      // optional unsigned 32-bit with its default
      {R"({"k":4294967295})", read_u32, "ok:4294967295"},
      {R"({"k":0})", read_u32, "ok:0"},
      {R"({"k":null})", read_u32, "ok:2000"},
      {R"({})", read_u32, "ok:2000"},
      {R"("text")", read_u32, "ok:2000"},
      {R"({"k":4294967296})", read_u32, kPre + "invalid value: integer `4294967296`, expected u32"},
      {R"({"k":-1})", read_u32, kPre + "invalid value: integer `-1`, expected u32"},
      {R"({"k":2.5})", read_u32, kPre + "invalid type: floating point `2.5`, expected u32"},
      // optional signed 64-bit
      {R"({"k":null})", read_opt_i64, "ok:none"},
      {R"({"k":-7})", read_opt_i64, "ok:-7"},
      {R"({"k":0.5})", read_opt_i64, kPre + "invalid type: floating point `0.5`, expected i64"},
      // booleans
      {R"({"k":false})", read_bool, "ok:false"},
      {R"({"k":1})", read_bool, kPre + "invalid type: integer `1`, expected a boolean"},
      {R"({"k":null})", read_bool, kPre + "invalid type: null, expected a boolean"},
      {R"({})", read_opt_bool, "ok:none"},
      {R"({"k":"yes"})", read_opt_bool, kPre + "invalid type: string \"yes\", expected a boolean"},
      // texts
      {R"({"k":""})", read_text, "ok:"},
      {R"({"k":"a\"b\n"})", read_text, "ok:a\"b\n"},
      {R"({"k":7})", read_text, kPre + "invalid type: integer `7`, expected a string"},
      {R"({"k":"say \"hi\"\t"})", read_bool,
       kPre + R"(invalid type: string "say \"hi\"\t", expected a boolean)"},
      {R"({"k":null})", read_opt_text, "ok:none"},
      {R"({"k":false})", read_opt_text, kPre + "invalid type: boolean `false`, expected a string"},
      // the last of a repeated key counts, as in a plain map
      {R"({"k":1,"k":2})", read_i64, "ok:2"},
  };
  // A fresh ArgReader is built for each case, so no state carries over between cases.
  for (const auto& c : cases) {
    const shell::Payload p = payload(c.payload);
    EXPECT_EQ(c.read(ArgReader("cmd", p)), c.expected) << c.payload;
  }
}

TEST(ArgReaderTest, RecordsComeFromObjectsOrArraysInFieldOrder) {
  // An object may hold extra fields such as "x". A short array and a long array give different
  // length texts, and a repeated field in an object is refused, unlike a repeated plain key.
  const Case cases[] = {
      {R"({"k":{"date_str":"2026-01-02","day_label":"Fri","start_ms":1,"end_ms":2,"x":0}})",
       read_day, "ok:2026-01-02|Fri|1|2"},
      {R"({"k":["2026-01-02","Fri",1,2]})", read_day, "ok:2026-01-02|Fri|1|2"},
      {R"({"k":{"date_str":"d"}})", read_day, kPre + "missing field `day_label`"},
      {R"({"k":{"end_ms":"x"}})", read_day, kPre + "invalid type: string \"x\", expected i64"},
      {R"({"k":{"date_str":"a","date_str":"b","day_label":"l","start_ms":1,"end_ms":2}})", read_day,
       kPre + "duplicate field `date_str`"},
      {R"({"k":["d","l",1]})", read_day,
       kPre + "invalid length 3, expected struct DayRange with 4 elements"},
      {R"({"k":["d","l",1,2,3]})", read_day,
       kPre + "invalid length 5, expected fewer elements in array"},
      {R"({"k":["d","l",1.0]})", read_day,
       kPre + "invalid type: floating point `1.0`, expected i64"},
      {R"({"k":"d"})", read_day, kPre + "invalid type: string \"d\", expected struct DayRange"},
      {R"({"k":null})", read_day, kPre + "invalid type: null, expected struct DayRange"},
      {R"({"k":[]})", read_days, "ok:0"},
      {R"({"k":[["d","l",1,2],{"date_str":"e","day_label":"m","start_ms":3,"end_ms":4}]})",
       read_days, "ok:2"},
      {R"({"k":{}})", read_days, kPre + "invalid type: map, expected a sequence"},
      {R"({"k":[["d","l",1]]})", read_days,
       kPre + "invalid length 3, expected struct DayRange with 4 elements"},
  };
  for (const auto& c : cases) {
    const shell::Payload p = payload(c.payload);
    EXPECT_EQ(c.read(ArgReader("cmd", p)), c.expected) << c.payload;
  }
}

// A bytes payload is refused even by the optional read with a default, where a non-object JSON
// payload would fall back to 2000.
TEST(ArgReaderTest, BytesPayloadIsRefusedForRequiredAndOptionalKeys) {
  const shell::Payload p = shell::Bytes{1, 2};
  const std::string expected =
      kPre + "command cmd expected a value for key k but the IPC call used a bytes payload";
  EXPECT_EQ(read_text(ArgReader("cmd", p)), expected);
  EXPECT_EQ(read_u32(ArgReader("cmd", p)), expected);
}

}  // namespace
}  // namespace quorlane::commands
