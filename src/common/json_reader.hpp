#pragma once
// The strict JSON reader used for everything that comes from outside (command arguments, the
// enterprise file, harness requests). Objects keep their members in the order written, and a key
// given twice is kept twice, so that record readers can refuse it instead of silently keeping one.
// Thread: any; no shared state.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorlane::json {

// A parsed value; objects are ordered and may hold a key more than once.
using Value = nlohmann::ordered_json;

// Parses exactly one JSON value with optional space, tab, line feed or carriage return around it.
// Fails (with the parser's own message) on malformed JSON, ill-formed UTF-8, a byte-order mark,
// or anything after the value.
[[nodiscard]] Result<Value> parse_strict(std::string_view text);

// The member `key` of `object`; when it occurs more than once, the last one (as a plain map
// would keep it). Null when `object` is not an object or has no such member.
[[nodiscard]] const Value* find_member(const Value& object, std::string_view key);

// "floating point `1.5`" style text of a double: shortest round-trip digits in plain decimal
// notation (never an exponent), ".0" added to whole values; "NaN", "inf", "-inf" as they are.
[[nodiscard]] std::string plain_decimal(double value);

}  // namespace quorlane::json
