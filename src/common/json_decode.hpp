#pragma once
// Decoding of parsed JSON values into typed values, with the reasons the page reads when a value
// does not fit ("invalid type: floating point `1.5`, expected i64"). Records (command arguments
// such as `DayRange`, the enterprise file) are decoded from an object by field name or from an
// array by position, through a table of their fields; trailing fields may be optional.
// Thread: any; no shared state.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_reader.hpp"

namespace quorlane::json {

// A decoded value, or the reason why the JSON value does not fit.
template <typename T>
using Decoded = std::expected<T, std::string>;

// How a value is named in reasons: "null", "boolean `true`", "integer `-5`",
// "floating point `1.0`", "string \"x\"", "sequence", "map".
[[nodiscard]] std::string describe_found(const Value& v);

// "invalid type: <found>, expected <expected>".
[[nodiscard]] std::string invalid_type(const Value& v, std::string_view expected);

// Integers never come from floating-point JSON numbers, even whole ones.
[[nodiscard]] Decoded<std::int64_t> decode_i64(const Value& v);
[[nodiscard]] Decoded<std::uint64_t> decode_u64(const Value& v);
[[nodiscard]] Decoded<std::uint32_t> decode_u32(const Value& v);
[[nodiscard]] Decoded<bool> decode_bool(const Value& v);
[[nodiscard]] Decoded<std::string> decode_string(const Value& v);
// Any JSON number, integer or fractional.
[[nodiscard]] Decoded<double> decode_f64(const Value& v);

// One field of a record R: its name and how to store a JSON value in it.
template <typename R>
struct FieldSpec {
  std::string_view name;
  // Answers the reason when `v` does not fit the field.
  Decoded<void> (*decode)(const Value& v, R& record);
  // An optional field keeps the value R{} gives it when it is absent (never when it is null).
  bool required = true;
};

// A record R: its name in reasons ("DayRange") and its fields in declared order.
template <typename R>
struct RecordSpec {
  std::string_view name;
  std::span<const FieldSpec<R>> fields;
};

namespace detail {
// Rules shared by every record type, independent of R: the member (or element) that goes to
// field `i`, or the reason for refusing the value before any field is decoded.
struct RecordLayout {
  std::string_view name;
  std::vector<std::string_view> fields;
  std::size_t required = 0;  // the leading fields that must be present
};
// Which value goes to which field, in the order they are to be decoded: for an object its known
// members in written order up to a repeated one; for an array element i to field i. The shape
// fault (repeated or missing field, wrong length) is reported after those values decode. A value
// that is neither object nor array is refused at once.
struct Placement {
  std::vector<std::pair<std::size_t, const Value*>> values;  // (field index, value)
  std::string shape_error;  // reported after the values' own errors, when not empty
};
[[nodiscard]] Decoded<Placement> place_fields(const Value& v, const RecordLayout& layout);
}  // namespace detail

// Decodes a record: members' own faults first in the order they appear, then a repeated or
// missing field (first in declared order), or a wrong array length.
template <typename R>
[[nodiscard]] Decoded<R> decode_record(const Value& v, const RecordSpec<R>& spec) {
  detail::RecordLayout layout{spec.name, {}, 0};
  for (const auto& f : spec.fields) {
    layout.fields.push_back(f.name);
    if (f.required) layout.required = layout.fields.size();
  }
  auto placement = detail::place_fields(v, layout);
  if (!placement) return std::unexpected(std::move(placement.error()));
  R record{};
  for (const auto& [index, value] : placement->values) {
    if (auto ok = spec.fields[index].decode(*value, record); !ok) {
      return std::unexpected(std::move(ok.error()));
    }
  }
  if (!placement->shape_error.empty()) return std::unexpected(std::move(placement->shape_error));
  return record;
}

// Decodes a JSON array of records; anything else is "invalid type: ..., expected a sequence".
template <typename R>
[[nodiscard]] Decoded<std::vector<R>> decode_record_list(const Value& v,
                                                         const RecordSpec<R>& spec) {
  if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<R> out;
  out.reserve(v.size());
  for (const auto& element : v) {
    auto record = decode_record(element, spec);
    if (!record) return std::unexpected(std::move(record.error()));
    out.push_back(std::move(*record));
  }
  return out;
}

// Builds a FieldSpec decoder that stores the value decoded by `Decode` into member `Member`.
template <typename R, typename T, T R::*Member, Decoded<T> (*Decode)(const Value&)>
Decoded<void> field_decoder(const Value& v, R& record) {
  auto value = Decode(v);
  if (!value) return std::unexpected(std::move(value.error()));
  record.*Member = std::move(*value);
  return {};
}

}  // namespace quorlane::json
