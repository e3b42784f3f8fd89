#pragma once
// One scalar as the backup reader's lexer reads it, and its readings as integers.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quorlane::backup {

struct Scalar {
  // `fraction`: a number with a fraction or an exponent, or an integer that does not fit 64 bits.
  enum class Kind : std::uint8_t { null, boolean, negative, non_negative, fraction, text };
  Kind kind = Kind::null;
  bool flag = false;
  std::int64_t negative = 0;
  std::uint64_t non_negative = 0;
  const std::string* text = nullptr;
  bool cut = false;  // a text cut by the rule of backup/long_texts.hpp
};

// The value as a signed 64-bit integer written without fraction or exponent.
inline std::optional<std::int64_t> as_i64(const Scalar& v) {
  if (v.kind == Scalar::Kind::negative) return v.negative;
  if (v.kind == Scalar::Kind::non_negative &&
      v.non_negative <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(v.non_negative);
  }
  return std::nullopt;
}

inline std::optional<std::uint64_t> as_unsigned(const Scalar& v, std::uint64_t max) {
  if (v.kind == Scalar::Kind::non_negative && v.non_negative <= max) return v.non_negative;
  return std::nullopt;
}
}  // namespace quorlane::backup
