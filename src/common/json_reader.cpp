#include "common/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

namespace quorlane::json {
namespace {

// Builds a Value from parser events. Each open array or object is a frame of its own; a closed
// one is moved into its parent, so no value is ever copied (an object's members are pairs with a
// const key, which a growing vector would copy, nested values and all). Object members are kept
// in order, a repeated key included, so the readers can see it.
class DomBuilder {
 public:
  using number_integer_t = Value::number_integer_t;
  using number_unsigned_t = Value::number_unsigned_t;
  using number_float_t = Value::number_float_t;
  using string_t = Value::string_t;
  using binary_t = Value::binary_t;

  explicit DomBuilder(Value& root) : root_(root) {}

  bool null() { return add(Value(nullptr)); }
  bool boolean(bool v) { return add(Value(v)); }
  bool number_integer(number_integer_t v) { return add(Value(v)); }
  bool number_unsigned(number_unsigned_t v) { return add(Value(v)); }
  bool number_float(number_float_t v, const string_t&) { return add(Value(v)); }
  bool string(string_t& v) { return add(Value(std::move(v))); }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Value::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    stack_.back().pending_key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  struct Frame {
    Value container;
    std::vector<std::pair<std::string, Value>> members;  // of an object, until it closes
    std::string pending_key;
  };

  bool add(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Frame& parent = stack_.back();
    if (parent.container.is_array()) {
      parent.container.get_ref<Value::array_t&>().push_back(std::move(v));
    } else {
      parent.members.emplace_back(std::move(parent.pending_key), std::move(v));
    }
    return true;
  }
  bool open(Value container) {
    if (stack_.size() >= kMaxNestingDepth) {
      error_ = "JSON nested deeper than " + std::to_string(kMaxNestingDepth) + " levels";
      return false;
    }
    stack_.push_back(Frame{std::move(container), {}, {}});
    return true;
  }
  bool close() {
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    if (frame.container.is_object()) {
      auto& members = frame.container.get_ref<Value::object_t&>();
      members.reserve(frame.members.size());
      for (auto& [key, value] : frame.members) {
        members.Container::emplace_back(std::move(key), std::move(value));
      }
    }
    return add(std::move(frame.container));
  }

  Value& root_;
  std::vector<Frame> stack_;
  std::string error_;
};

}  // namespace

Result<Value> parse_strict(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return fail("byte-order mark before the JSON value");
  // The parser takes a NUL byte for the end of the text and would accept what stands before it.
  if (text.find('\0') != std::string_view::npos) return fail("a NUL byte in the JSON text");
  Value root;
  DomBuilder builder(root);
  const bool ok = Value::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true,
                                   /*ignore_comments=*/false);
  if (!ok) return fail(builder.error().empty() ? "malformed JSON" : builder.error());
  return root;
}

const Value* find_member(const Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto& members = object.get_ref<const Value::object_t&>();
  for (const auto& [name, value] : std::views::reverse(members)) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::optional<Value> take_member(Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto& members = object.get_ref<Value::object_t&>();
  for (auto& [name, value] : std::views::reverse(members)) {
    if (name == key) return std::exchange(value, Value());
  }
  return std::nullopt;
}

std::string plain_decimal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The shortest round-trip digits, then laid out without an exponent.
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  std::string out;
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c == '-') out.push_back('-');
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  int exp10 = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
  const int point = exp10 + 1;  // digits before the decimal point
  const int length = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= length) {
    out += digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace quorlane::json
