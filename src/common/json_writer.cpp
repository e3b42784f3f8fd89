/*
 * Serialises values to compact JSON text appended to a caller's string. The free functions format
 * one string or double. Writer adds container structure on top of them: every method that starts a
 * value first calls before_value, which decides whether a comma goes before it from a stack of
 * per-container first-element flags and a flag that key() sets. Calls must nest: each end matches
 * a begin, and key() comes before every member value.
 */
#include "common/json_writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quorlane::json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Splits the shortest scientific form of `value` (e.g. "1.234e+33") into its significant digits
// and the decimal exponent of the first digit.
void shortest_digits(double value, std::string& digits, int& exponent) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  // std::from_chars refuses a leading '+', so it is skipped before the exponent is read; the digit
  // filter above already dropped the mantissa's '.'.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                  exponent);
}

// The characters of `s` as the inside of a JSON string.
void append_escaped(std::string& out, std::string_view s) {
  for (char ch : s) {
    // The byte is read as unsigned so that UTF-8 bytes of 0x80 and above reach the unchanged
    // branch rather than the control-character test.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
}

}  // namespace

void append_string(std::string& out, std::string_view s) {
  out.push_back('"');
  append_escaped(out, s);
  out.push_back('"');
}

void append_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // signbit also catches -0.0, which is written as "-0.0".
  if (std::signbit(value)) out.push_back('-');
  value = std::fabs(value);
  if (value == 0.0) {
    out += "0.0";
    return;
  }
  std::string digits;
  int exp10 = 0;
  shortest_digits(value, digits, exp10);
  const int length = static_cast<int>(digits.size());
  const int kk = exp10 + 1;   // 10^(kk-1) <= value < 10^kk
  const int k = kk - length;  // value = digits * 10^k
  // Worked cases: 100 gives digits "1", kk 3, k 2, so "100.0"; 1.5 gives "15", kk 1, so "1.5"; 0.1
  // gives kk 0, so "0.1"; 1e21 has kk 22 and 1e-7 has kk -6, so both take the exponent branch.
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (length > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out += std::to_string(kk - 1);
  }
}

void Writer::before_value() {
  // A value right after its key takes no comma, since the key already received any comma that was
  // needed.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
  }
}

Writer& Writer::begin_object() {
  before_value();
  out_.push_back('{');
  first_.push_back(true);
  return *this;
}

// Does not call before_value; it only closes the innermost container, whose flag must still be on
// the stack.
Writer& Writer::end_object() {
  out_.push_back('}');
  first_.pop_back();
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_.push_back('[');
  first_.push_back(true);
  return *this;
}

Writer& Writer::end_array() {
  out_.push_back(']');
  first_.pop_back();
  return *this;
}

Writer& Writer::key(std::string_view name) {
  before_value();
  append_string(out_, name);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

Writer& Writer::value(std::string_view s) {
  before_value();
  append_string(out_, s);
  return *this;
}

Writer& Writer::value(std::int64_t n) {
  before_value();
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  out_.append(buf, res.ptr);
  return *this;
}

Writer& Writer::value(std::uint64_t n) {
  before_value();
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  out_.append(buf, res.ptr);
  return *this;
}

Writer& Writer::value(double d) {
  before_value();
  append_double(out_, d);
  return *this;
}

Writer& Writer::value(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

// The text is inserted unchecked, so it must be exactly one complete JSON value for the output to
// stay well formed.
Writer& Writer::raw(std::string_view json) {
  before_value();
  out_ += json;
  return *this;
}

}  // namespace quorlane::json
