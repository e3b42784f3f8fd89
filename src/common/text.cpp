/*
 * UTF-8 string helpers built on ICU's decoding macros and character properties. Walks over a
 * string go one code point at a time through next_code_point and previous_code_point, which move
 * an index and give a negative value for an ill-formed sequence. Each caller decides what that
 * value means: trim stops there, is_valid_utf8 answers false, and to_valid_utf8 and escape_control
 * write U+FFFD. cut_to_utf16_units reads only lead bytes, so it relies on its input already being
 * valid.
 */
#include "common/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace quorlane::text {
namespace {

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Decodes the code point that starts at `i`; ill-formed sequences give a negative value.
UChar32 next_code_point(std::string_view s, std::int32_t& i) {
  // U8_NEXT moves `i` past the sequence, or past the ill-formed bytes, so every loop built on it
  // advances by at least one byte.
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), i, static_cast<std::int32_t>(s.size()),
          c);
  return c;
}

UChar32 previous_code_point(std::string_view s, std::int32_t& i) {
  UChar32 c = 0;
  // U8_PREV moves `i` back to the start of the character that ends just before it, never below
  // index 0.
  U8_PREV(reinterpret_cast<const std::uint8_t*>(s.data()), 0, i, c);
  return c;
}

}  // namespace

std::string to_ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string to_lower(std::string_view s) {
  // ASCII input keeps its length and needs no ICU conversion.
  if (is_ascii(s)) return to_ascii_lower(s);
  icu::UnicodeString u =
      icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
  // The root locale applies no language-specific tailoring, so the same input gives the same
  // result on every system.
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string_view trim(std::string_view s) {
  std::int32_t begin = 0;
  const auto size = static_cast<std::int32_t>(s.size());
  while (begin < size) {
    std::int32_t next = begin;
    const UChar32 c = next_code_point(s, next);
    // An ill-formed byte stops trimming as white space would not, so invalid bytes are kept at
    // either end.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  std::int32_t end = size;
  // `end > begin` keeps the two scans from crossing: a string of only white space gives an empty
  // view.
  while (end > begin) {
    std::int32_t prev = end;
    const UChar32 c = previous_code_point(s, prev);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return s.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

bool is_valid_utf8(std::string_view s) {
  std::int32_t i = 0;
  const auto size = static_cast<std::int32_t>(s.size());
  while (i < size) {
    if (next_code_point(s, i) < 0) return false;
  }
  return true;
}

std::string cut_to_utf16_units(std::string_view s, std::size_t units) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte alone. Only four-byte characters lie above U+FFFF and
    // need a surrogate pair. For "a" followed by an emoji with units 2: 'a' uses 1, the emoji
    // needs 2, 1+2 > 2 and 1 < 2, so the result is "a" plus U+FFFD. With units 1, used equals
    // units and the loop breaks, giving "a".
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t needed = bytes == 4 ? 2 : 1;
    if (used + needed > units) {
      if (used < units) return std::string(s.substr(0, i)) + "\xEF\xBF\xBD";
      break;
    }
    used += needed;
    i += bytes;
  }
  return std::string(s.substr(0, i));
}

std::string to_valid_utf8(std::string_view s) {
  // Valid input, the usual case, is copied once without a second walk.
  if (is_valid_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::int32_t i = 0;
  const auto size = static_cast<std::int32_t>(s.size());
  while (i < size) {
    const std::int32_t start = i;
    if (next_code_point(s, i) < 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

bool equals_ascii_ignore_case(std::string_view s, std::string_view other) {
  // Comparing sizes first skips both copies when lengths differ; ASCII lowering never changes a
  // length.
  return s.size() == other.size() && to_ascii_lower(s) == to_ascii_lower(other);
}

std::string escape_control(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto size = static_cast<std::int32_t>(s.size());
  std::int32_t i = 0;
  while (i < size) {
    const std::int32_t start = i;
    const UChar32 c = next_code_point(s, i);
    if (c < 0) {
      out += "\xEF\xBF\xBD";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out.append(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

}  // namespace quorlane::text
