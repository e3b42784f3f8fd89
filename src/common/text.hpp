#pragma once
// Unicode-aware text helpers on UTF-8 strings, all through ICU so that case and white space follow
// one set of rules across the program. Thread: any; no shared state.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorlane::text {

// Full Unicode lower case (one character may become several; final sigma handled). ASCII-only
// input takes a fast path with the same result. Invalid UTF-8 sequences become U+FFFD.
[[nodiscard]] std::string to_lower(std::string_view s);

// ASCII-only lower case; other bytes are left as they are.
[[nodiscard]] std::string to_ascii_lower(std::string_view s);

// Removes leading and trailing characters with the Unicode White_Space property.
[[nodiscard]] std::string_view trim(std::string_view s);

// True when every byte sequence of `s` is well-formed UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view s);

// Replaces each ill-formed UTF-8 sequence with U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view s);

// The longest start of the valid UTF-8 text `s` that fits in `units` UTF-16 code units, cut on a
// character boundary. A character needing a surrogate pair that would be cut in half becomes
// U+FFFD, as the unpaired half it leaves behind would.
[[nodiscard]] std::string cut_to_utf16_units(std::string_view s, std::size_t units);

// True when `s` equals `other` ignoring ASCII letter case.
[[nodiscard]] bool equals_ascii_ignore_case(std::string_view s, std::string_view other);

// `s` safe to write to a terminal: every control character (C0, DEL, C1) written as "\u" and four
// upper-case hex digits, ill-formed UTF-8 sequences as U+FFFD; everything else as it is.
[[nodiscard]] std::string escape_control(std::string_view s);

}  // namespace quorlane::text
