#pragma once
// The compact JSON writer every record uses: no white space, keys in the order they are written,
// strings escaped as the page and the upload peers expect, 64-bit floats in their shortest
// round-trip form ("100.0", "0.1", "1e21", "1e-7", null when not finite).
// Thread: one writer per thread; it appends to a string the caller owns.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane::json {

// Appends `s` as a JSON string: quotation mark and backslash escaped, \b \t \n \f \r for those
// control characters, \u00xx (lower-case hex) for the other ones below U+0020, all else unchanged.
void append_string(std::string& out, std::string_view s);
// Appends a finite double in its shortest round-trip form with ".0" on whole values and exponent
// notation outside 1e-5 .. 1e16; NaN and the infinities as null.
void append_double(std::string& out, double value);

// Builds one JSON value. Commas between members and elements are inserted automatically.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  // Writes the key of the next member; the value call that follows completes it.
  Writer& key(std::string_view name);

  Writer& value(std::string_view s);
  Writer& value(const char* s) { return value(std::string_view(s)); }
  Writer& value(const std::string& s) { return value(std::string_view(s)); }
  Writer& value(std::int64_t n);
  Writer& value(std::uint64_t n);
  Writer& value(std::int32_t n) { return value(static_cast<std::int64_t>(n)); }
  Writer& value(std::uint32_t n) { return value(static_cast<std::uint64_t>(n)); }
  Writer& value(double d);
  Writer& value(bool b);
  Writer& null();
  // Appends text that is already JSON (a nested record written by its own writer).
  Writer& raw(std::string_view json);

  template <typename T>
  Writer& value(const std::optional<T>& v) {
    return v ? value(*v) : null();
  }

  // key(name) followed by value(v).
  template <typename T>
  Writer& member(std::string_view name, const T& v) {
    key(name);
    return value(v);
  }

 private:
  void before_value();

  std::string& out_;
  // One flag per open container: true until its first element is written.
  std::vector<bool> first_;
  bool after_key_ = false;
};

}  // namespace quorlane::json
