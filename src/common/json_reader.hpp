#pragma once
// The strict JSON reader used for everything that comes from outside (command arguments, the
// enterprise file, harness requests). Objects keep their members in the order written, and a key
// given twice is kept twice, so that record readers can refuse it instead of silently keeping one.
// Thread: any; no shared state.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorlane::json {

// A parsed value; objects are ordered and may hold a key more than once.
using Value = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused: every reader of a parsed value may walk
// it recursively, and outside input could otherwise nest deep enough to exhaust the stack.
inline constexpr std::size_t kMaxNestingDepth = 128;

// Parses exactly one JSON value with optional space, tab, line feed or carriage return around it.
// Fails (with the parser's own message) on malformed JSON, ill-formed UTF-8, a byte-order mark,
// a NUL byte anywhere, anything after the value, or arrays and objects nested more than
// kMaxNestingDepth deep. Parsing never copies a parsed value, so its cost grows with the text, not
// with its nesting.
[[nodiscard]] Result<Value> parse_strict(std::string_view text);

// The member `key` of `object`; when it occurs more than once, the last one (as a plain map
// would keep it). Null when `object` is not an object or has no such member.
[[nodiscard]] const Value* find_member(const Value& object, std::string_view key);

// Moves the member `key` out of `object` (the last one when repeated, as `find_member` picks),
// leaving null in its place, so that a large value changes hands without being copied. None when
// `object` is not an object or has no such member.
[[nodiscard]] std::optional<Value> take_member(Value& object, std::string_view key);

// "floating point `1.5`" style text of a double: shortest round-trip digits in plain decimal
// notation (never an exponent), ".0" added to whole values; "NaN", "inf", "-inf" as they are.
[[nodiscard]] std::string plain_decimal(double value);

}  // namespace quorlane::json
