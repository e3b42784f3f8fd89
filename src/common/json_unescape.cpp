/*
 * Decodes one JSON string literal into its UTF-8 text inside the same std::string. decoded_length
 * first walks the whole literal, checking it and summing the decoded byte count. Only when it
 * passes does the second walk rewrite the buffer from the front, making the same hex4,
 * simple_escape and unicode_escape decisions, and then cut the buffer to that count.
 */
#include "common/json_unescape.hpp"

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorlane::json {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// Reads four hex digits of either case starting at `at`, most significant first; none when fewer
// than four characters remain or one of them is not hex.
std::optional<std::uint32_t> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    value <<= 4U;
    if (c >= '0' && c <= '9') {
      value |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

// The character of the \u escape at `at` (the backslash), joined with a following low surrogate
// escape; `length` is set to the escape text's length. None when the hex digits are malformed.
std::optional<std::uint32_t> unicode_escape(std::string_view text, std::size_t at,
                                            std::size_t& length) {
  const auto read = hex4(text, at + 2);
  if (!read) return std::nullopt;
  const std::uint32_t first = *read;
  length = 6;
  // A low surrogate with no high one before it, or a high one not followed by a low escape,
  // becomes U+FFFD and consumes only its own six characters; a following escape is then decoded on
  // its own.
  if (first >= 0xDC00 && first <= 0xDFFF) return kReplacement;
  if (first < 0xD800 || first > 0xDBFF) return first;
  if (text.substr(at + 6, 2) != "\\u") return kReplacement;
  const auto second = hex4(text, at + 8);
  if (!second) return std::nullopt;
  if (*second < 0xDC00 || *second > 0xDFFF) return kReplacement;
  length = 12;
  return 0x10000 + ((first - 0xD800) << 10U) + (*second - 0xDC00);
}

std::optional<char> simple_escape(char c) {
  switch (c) {
    case '"':
    case '\\':
    case '/':
      return c;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return std::nullopt;
  }
}

// Checks that `json` is one JSON string and returns the length of its decoded text.
std::optional<std::size_t> decoded_length(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
  std::size_t length = 0;
  const std::size_t end = json.size() - 1;
  for (std::size_t i = 1; i < end;) {
    const auto c = static_cast<unsigned char>(json[i]);
    // An unescaped quotation mark inside, or a raw byte below 0x20, means the text is not one
    // well-formed string.
    if (c == '"' || c < 0x20) return std::nullopt;
    if (c != '\\') {
      ++length;
      ++i;
      continue;
    }
    if (i + 1 >= end) return std::nullopt;
    if (json[i + 1] != 'u') {
      if (!simple_escape(json[i + 1])) return std::nullopt;
      ++length;
      i += 2;
      continue;
    }
    std::size_t escape = 0;
    // The view stops before the closing quotation mark, so neither hex digits nor a second escape
    // can be read from it.
    const auto code = unicode_escape(json.substr(0, end), i, escape);
    if (!code) return std::nullopt;
    length += U8_LENGTH(*code);
    i += escape;
  }
  return length;
}

}  // namespace

bool unescape_string_in_place(std::string& json) {
  const auto length = decoded_length(json);
  if (!length) return false;
  // Decoded text is never longer than its escapes, so writing trails reading.
  const std::string_view text(json.data(), json.size() - 1);
  std::size_t out = 0;
  // Reading starts after the opening quotation mark while writing starts at index 0, so the quotes
  // are dropped; bytes of 0x80 and above are copied as they are.
  for (std::size_t i = 1; i < text.size();) {
    if (text[i] != '\\') {
      json[out++] = text[i++];
    } else if (text[i + 1] != 'u') {
      // These dereferences rely on decoded_length having already accepted these same escapes.
      json[out++] = *simple_escape(text[i + 1]);
      i += 2;
    } else {
      std::size_t escape = 0;
      U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(json.data()), out,
                       *unicode_escape(text, i, escape));
      i += escape;
    }
  }
  json.resize(*length);
  return true;
}

}  // namespace quorlane::json
