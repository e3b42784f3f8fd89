/*
 * Turns the feed's bytes into JSON tokens one call at a time, keeping the current number in
 * `number_` and the current text in `text_`. `next` passes over blanks, which may span several
 * windows of the feed, then dispatches on the first byte. A number is gathered in a fixed array
 * and checked against the JSON grammar before `integer_of` reads it. A text is unescaped through
 * `append`, which keeps bytes only up to `max_text_bytes_` and streams the rest through
 * `past_bound_` for UTF-8 checking. The first fault is kept and every later `next` answers it
 * again.
 */
#include "backup/json_lexer.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "backup/backup_limits.hpp"
#include "backup/long_texts.hpp"
#include "common/text.hpp"

namespace quorlane::backup {
namespace {

bool is_blank(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

std::int32_t hex_value(int byte) {
  if (is_digit(byte)) return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

// The UTF-8 form of `code_point`, a Unicode scalar value, into `out`; answers its length.
std::size_t encode_utf8(std::uint32_t code_point, char (&out)[4]) {
  auto byte = [](std::uint32_t v) { return static_cast<char>(static_cast<unsigned char>(v)); };
  if (code_point < 0x80) {
    out[0] = byte(code_point);
    return 1;
  }
  // For example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
  if (code_point < 0x800) {
    out[0] = byte(0xC0 | (code_point >> 6U));
    out[1] = byte(0x80 | (code_point & 0x3FU));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = byte(0xE0 | (code_point >> 12U));
    out[1] = byte(0x80 | ((code_point >> 6U) & 0x3FU));
    out[2] = byte(0x80 | (code_point & 0x3FU));
    return 3;
  }
  // Four bytes are used for code points from U+10000 up, which only a surrogate pair yields here.
  out[0] = byte(0xF0 | (code_point >> 18U));
  out[1] = byte(0x80 | ((code_point >> 12U) & 0x3FU));
  out[2] = byte(0x80 | ((code_point >> 6U) & 0x3FU));
  out[3] = byte(0x80 | (code_point & 0x3FU));
  return 4;
}

bool is_number_byte(int byte) {
  return is_digit(byte) || byte == '-' || byte == '+' || byte == '.' || byte == 'e' || byte == 'E';
}

// True when `s` is -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view s) {
  // For example, "01" fails because `at` stops at 1 after the lone 0, while "1." and "-" fail for
  // want of digits.
  std::size_t at = 0;
  auto digits = [&] {
    const std::size_t from = at;
    while (at < s.size() && is_digit(s[at])) ++at;
    return at - from;
  };
  if (at < s.size() && s[at] == '-') ++at;
  if (at < s.size() && s[at] == '0') {
    ++at;
  } else if (digits() == 0) {
    return false;
  }
  if (at < s.size() && s[at] == '.') {
    ++at;
    if (digits() == 0) return false;
  }
  if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
    ++at;
    if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == s.size();
}

// `s` read whole as a decimal integer of type T, or nothing when it does not fit.
template <typename T>
std::optional<T> whole_integer(std::string_view s) {
  const char* first = s.data();
  const char* last = first + s.size();
  T value = 0;
  // from_chars reports a value past T's range as an error and stops at the first byte it cannot
  // take; both cases give nothing.
  const auto [stop, error] = std::from_chars(first, last, value);
  if (error != std::errc() || stop != last) return std::nullopt;
  return value;
}

// The reading of a well-formed number: an integer when it has neither fraction nor exponent and
// fits 64 bits (signed when negative), else the kind that no member takes. "-0" is zero, which
// every integer member takes, unsigned ones included.
Scalar integer_of(std::string_view s) {
  const Scalar other{.kind = Scalar::Kind::fraction};
  if (s.find_first_of(".eE") != std::string_view::npos) return other;
  if (s.front() == '-') {
    const auto value = whole_integer<std::int64_t>(s);
    // "-0" parses as 0 and is turned non-negative; "-9223372036854775809" and
    // "18446744073709551616" do not fit and read as `fraction`.
    if (value == 0) return Scalar{.kind = Scalar::Kind::non_negative};
    return value ? Scalar{.kind = Scalar::Kind::negative, .negative = *value} : other;
  }
  const auto value = whole_integer<std::uint64_t>(s);
  return value ? Scalar{.kind = Scalar::Kind::non_negative, .non_negative = *value} : other;
}

}  // namespace

Token JsonLexer::refuse(std::string_view reason) {
  // Only the first reason is kept, and the offset is that of the byte after the last one consumed.
  if (fault_.empty()) {
    fault_ = "not JSON: " + std::string(reason) + " at byte " + std::to_string(feed_.offset());
  }
  return Token::fault;
}

Token JsonLexer::next() {
  if (!fault_.empty()) return Token::fault;
  for (;;) {
    // A window of blanks alone is skipped whole and the next one fetched, so blanks spanning
    // windows are passed over; an empty window is the end.
    const std::string_view at_hand = feed_.window();
    if (at_hand.empty()) return Token::end;
    std::size_t blanks = 0;
    while (blanks < at_hand.size() && is_blank(at_hand[blanks])) ++blanks;
    feed_.skip(blanks);
    if (blanks < at_hand.size()) break;
  }
  const int byte = feed_.peek();
  // A number's first byte is left in the feed for `number` to gather; the first byte of every
  // other token is consumed here.
  if (byte == '-' || is_digit(byte)) return number();
  feed_.skip(1);
  switch (byte) {
    case '{':
      return Token::begin_object;
    case '}':
      return Token::end_object;
    case '[':
      return Token::begin_array;
    case ']':
      return Token::end_array;
    case ':':
      return Token::colon;
    case ',':
      return Token::comma;
    case '"':
      return text();
    case 't':
      // The first letter was consumed above, so only the rest of the literal is matched.
      return literal("rue", Token::literal_true);
    case 'f':
      return literal("alse", Token::literal_false);
    case 'n':
      return literal("ull", Token::literal_null);
    default:
      break;
  }
  return refuse("an unexpected byte");
}

Token JsonLexer::literal(std::string_view rest, Token token) {
  for (const char expected : rest) {
    if (feed_.get() != expected) return refuse("a misspelt literal");
  }
  return token;
}

Token JsonLexer::number() {
  // No byte of a number can follow one in valid JSON, so the run is the whole number.
  std::array<char, kMaxNumberChars> chars{};
  std::size_t length = 0;
  // Gathers any run of number bytes, such as "1-2", which the grammar check then refuses as
  // malformed.
  for (int byte = feed_.peek(); is_number_byte(byte); byte = feed_.peek()) {
    if (length == chars.size()) {
      return refuse("a number longer than " + std::to_string(kMaxNumberChars) + " characters");
    }
    chars[length++] = static_cast<char>(byte);
    feed_.skip(1);
  }
  const std::string_view written(chars.data(), length);
  if (!is_json_number(written)) return refuse("a malformed number");
  number_ = integer_of(written);
  return Token::number;
}

Token JsonLexer::text() {
  // Each text starts afresh, with its kept bytes, its cut flag and its check of bytes past the
  // bound all reset.
  text_.clear();
  text_cut_ = false;
  past_bound_ = text::Utf8Stream{};
  for (;;) {
    const std::string_view at_hand = feed_.window();
    if (at_hand.empty()) return refuse("a text cut short");
    std::size_t plain = 0;
    // The run of plain bytes stops at a quote, a reverse solidus or a control byte below 0x20; a
    // run that reaches the window's end is appended and the next window is read.
    while (plain < at_hand.size()) {
      const auto byte = static_cast<unsigned char>(at_hand[plain]);
      if (byte == '"' || byte == '\\' || byte < 0x20) break;
      ++plain;
    }
    if (!append(at_hand.substr(0, plain))) return Token::fault;
    feed_.skip(plain);
    if (plain == at_hand.size()) continue;
    const char byte = at_hand[plain];
    feed_.skip(1);
    if (byte == '"') return end_text() ? Token::text : Token::fault;
    if (byte != '\\') return refuse("a control character in a text");
    if (!escape()) return Token::fault;
  }
}

bool JsonLexer::escape() {
  char plain = 0;
  switch (feed_.get()) {
    case '"':
      plain = '"';
      break;
    case '\\':
      plain = '\\';
      break;
    case '/':
      plain = '/';
      break;
    case 'b':
      plain = '\b';
      break;
    case 'f':
      plain = '\f';
      break;
    case 'n':
      plain = '\n';
      break;
    case 'r':
      plain = '\r';
      break;
    case 't':
      plain = '\t';
      break;
    case 'u':
      return unicode_escape();
    default:
      refuse("an unknown escape in a text");
      return false;
  }
  return append(std::string_view(&plain, 1));
}

bool JsonLexer::unicode_escape() {
  const std::int32_t unit = hex4();
  if (unit < 0) {
    refuse("a \\u escape without four hexadecimal digits");
    return false;
  }
  auto code_point = static_cast<std::uint32_t>(unit);
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    refuse("a low surrogate without its high one");
    return false;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    const bool escaped = feed_.get() == '\\' && feed_.get() == 'u';
    const std::int32_t low = escaped ? hex4() : -1;
    if (low < 0xDC00 || low > 0xDFFF) {
      refuse("a high surrogate without its low one");
      return false;
    }
    code_point =
        0x10000 + ((code_point - 0xD800) << 10U) + static_cast<std::uint32_t>(low - 0xDC00);
  }
  char utf8[4];
  return append(std::string_view(utf8, encode_utf8(code_point, utf8)));
}

std::int32_t JsonLexer::hex4() {
  std::int32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const std::int32_t digit = hex_value(feed_.get());
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool JsonLexer::append(std::string_view bytes) {
  // Before the cut, `text_` holds at most `max_text_bytes_`, so the subtraction cannot wrap.
  if (!text_cut_ && bytes.size() <= max_text_bytes_ - text_.size()) {
    text_.append(bytes);
    return true;
  }
  if (!text_cut_) {
    // The start is kept up to a character's beginning; the rest of that character on is checked.
    text_cut_ = true;
    const std::size_t fits = max_text_bytes_ - text_.size();
    text_.append(bytes.substr(0, fits));
    bytes.remove_prefix(fits);
    // With a bound of 5, kept "abc" and bytes "d\xC3\xA9f", the bytes "d\xC3" fill to 5; no
    // continuation byte ends the text, so the step back covers only the lead byte 0xC3, which goes
    // to `past_bound_` and leaves "abd", and "\xA9f" is checked after it. The last character,
    // whole or not, always moves over.
    std::size_t start = text_.size();
    while (start > 0 && text_.size() - start < 4 &&
           (static_cast<unsigned char>(text_[start - 1]) & 0xC0U) == 0x80U) {
      --start;
    }
    if (start > 0 && text_.size() - start < 4) --start;
    if (!past_bound_.add(std::string_view(text_).substr(start))) {
      refuse("ill-formed UTF-8 in a text");
      return false;
    }
    text_.resize(start);
  }
  // Once the text is cut, bytes are only checked, never kept.
  if (past_bound_.add(bytes)) return true;
  refuse("ill-formed UTF-8 in a text");
  return false;
}

bool JsonLexer::end_text() {
  // The kept start must be well-formed, and the streamed rest must not end within a character.
  if (!text::is_valid_utf8(text_) || !past_bound_.complete()) {
    refuse("ill-formed UTF-8 in a text");
    return false;
  }
  if (text_cut_) text_ = cut_long_text(text_);
  return true;
}

Scalar JsonLexer::scalar(Token token) const {
  switch (token) {
    case Token::text:
      // The pointer is to `text_`, so it holds only until the next text token.
      return Scalar{.kind = Scalar::Kind::text, .text = &text_, .cut = text_cut_};
    case Token::number:
      return number_;
    case Token::literal_true:
      return Scalar{.kind = Scalar::Kind::boolean, .flag = true};
    case Token::literal_false:
      return Scalar{.kind = Scalar::Kind::boolean, .flag = false};
    default:
      return Scalar{};
  }
}

}  // namespace quorlane::backup
