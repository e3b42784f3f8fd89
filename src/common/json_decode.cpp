/*
 * Turns parsed JSON values into typed values, and words each refusal the way the page shows it.
 * `describe_found` names the value found, and `invalid_type` and `invalid_value` wrap that name in
 * a reason. The integer decoders share one range check against the target type. `place_fields`
 * only sorts a record's members or elements into a `Placement`. The header's `decode_record` then
 * decodes them and reports the placement's `shape_error` only if none of them fails.
 */
#include "common/json_decode.hpp"

#include <limits>

#include "common/json_writer.hpp"

namespace quorlane::json {

std::string describe_found(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Value::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Value::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Value::value_t::number_float:
      return "floating point `" + plain_decimal(v.get<double>()) + "`";
    case Value::value_t::string: {
      std::string out = "string ";
      append_string(out, v.get_ref<const std::string&>());
      return out;
    }
    case Value::value_t::array:
      return "sequence";
    // Every type not listed above, objects included, is named "map".
    default:
      return "map";
  }
}

std::string invalid_type(const Value& v, std::string_view expected) {
  return "invalid type: " + describe_found(v) + ", expected " + std::string(expected);
}

namespace {

std::string invalid_value(const Value& v, std::string_view expected) {
  return "invalid value: " + describe_found(v) + ", expected " + std::string(expected);
}

// An integer JSON value that must fit [0, max] (unsigned) or the signed 64-bit range.
template <typename T>
Decoded<T> decode_integer(const Value& v, std::string_view expected) {
  // Compared against T's maximum as u64: 5000000000 for u32 exceeds 4294967295, giving "invalid
  // value: integer `5000000000`, expected u32".
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::unexpected(invalid_value(v, expected));
    }
    return static_cast<T>(n);
  }
  // Only unsigned targets check the sign here: -5 as u64 gives "invalid value: integer `-5`,
  // expected u64".
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (n < 0) return std::unexpected(invalid_value(v, expected));
    }
    return static_cast<T>(n);
  }
  // Floating-point numbers land here too, so a whole 1.0 is refused as a type fault, not a value
  // fault.
  return std::unexpected(invalid_type(v, expected));
}

}  // namespace

Decoded<std::int64_t> decode_i64(const Value& v) { return decode_integer<std::int64_t>(v, "i64"); }
Decoded<std::uint64_t> decode_u64(const Value& v) {
  return decode_integer<std::uint64_t>(v, "u64");
}
Decoded<std::uint32_t> decode_u32(const Value& v) {
  return decode_integer<std::uint32_t>(v, "u32");
}

Decoded<bool> decode_bool(const Value& v) {
  if (!v.is_boolean()) return std::unexpected(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

Decoded<std::string> decode_string(const Value& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Decoded<double> decode_f64(const Value& v) {
  // Integers pass this check as well and are read as double.
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f64"));
  return v.get<double>();
}

namespace detail {
namespace {

Decoded<Placement> place_object(const Value& v, const RecordLayout& layout) {
  Placement placement;
  std::vector<bool> seen(layout.fields.size(), false);
  for (const auto& [key, value] : v.get_ref<const Value::object_t&>()) {
    std::size_t index = 0;
    while (index < layout.fields.size() && layout.fields[index] != key) ++index;
    // Members whose names match no field are skipped silently.
    if (index == layout.fields.size()) continue;
    // Returns at once, so members after the repeated one are neither placed nor decoded.
    if (seen[index]) {
      placement.shape_error = "duplicate field `" + key + "`";
      return placement;
    }
    seen[index] = true;
    placement.values.emplace_back(index, &value);
  }
  // Only the leading required fields are checked, and the first absent one in declared order is
  // named: with fields a, b, c and two required, {"b":1} reports "missing field `a`".
  for (std::size_t i = 0; i < layout.required; ++i) {
    if (!seen[i]) {
      placement.shape_error = "missing field `" + std::string(layout.fields[i]) + "`";
      break;
    }
  }
  return placement;
}

Placement place_array(const Value& v, const RecordLayout& layout) {
  Placement placement;
  const std::size_t given = v.size();
  const std::size_t wanted = layout.fields.size();
  // Elements beyond the last field are not placed; their count is reported below instead.
  for (std::size_t i = 0; i < given && i < wanted; ++i) placement.values.emplace_back(i, &v[i]);
  if (given < layout.required) {
    placement.shape_error = "invalid length " + std::to_string(given) + ", expected struct " +
                            std::string(layout.name) + " with " + std::to_string(wanted) +
                            " elements";
  } else if (given > wanted) {
    placement.shape_error =
        "invalid length " + std::to_string(given) + ", expected fewer elements in array";
  }
  return placement;
}

}  // namespace

Decoded<Placement> place_fields(const Value& v, const RecordLayout& layout) {
  if (v.is_object()) return place_object(v, layout);
  if (v.is_array()) return place_array(v, layout);
  return std::unexpected(invalid_type(v, "struct " + std::string(layout.name)));
}

}  // namespace detail
}  // namespace quorlane::json
