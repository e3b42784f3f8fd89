#pragma once
// The bounds the backup reader holds every text to, so that what it keeps while reading stays
// small whatever a file holds: a longer text, a longer number or a deeper nesting is refused as
// soon as the bound is passed, wherever it stands (inside a skipped member too).
#include <cstddef>

namespace quorlane::backup {

// The longest text (a member's name or value), in bytes once unescaped. The tracker stores at
// most 1,023 UTF-16 units of a title (3,069 bytes), but an import of an earlier version took
// longer ones, which an export writes again: a mebibyte reads those back and keeps the reader
// small.
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 20U;

// The longest number, in characters. The longest integer a member takes has 20 ("-" and 19
// digits, or the 20 of the largest unsigned 64-bit value); a double written in full needs 24.
inline constexpr std::size_t kMaxNumberChars = 64;

// The deepest nesting of lists and objects. Each open level costs one bit: 128 KiB at most.
inline constexpr std::size_t kMaxNestingDepth = std::size_t{1} << 20U;

}  // namespace quorlane::backup
