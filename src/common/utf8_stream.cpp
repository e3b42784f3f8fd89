#include "common/utf8_stream.hpp"

#include <algorithm>

#include "common/text.hpp"

namespace quorlane::text {
namespace {

// Checked a slice at a time, so that no reading of a position overflows whatever the piece.
constexpr std::size_t kSliceBytes = std::size_t{1} << 20U;

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

// The length of the character that `lead` starts; 1 for a byte that starts none, which the check
// then refuses.
std::size_t length_from(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

// Where the character left open at the end of `bytes` starts; its size when none is.
std::size_t open_tail(std::string_view bytes) {
  const std::size_t lowest = bytes.size() < 4 ? 0 : bytes.size() - 4;
  for (std::size_t at = bytes.size(); at > lowest; --at) {
    if (is_continuation(bytes[at - 1])) continue;
    return length_from(bytes[at - 1]) > bytes.size() - (at - 1) ? at - 1 : bytes.size();
  }
  return bytes.size();
}

}  // namespace

bool Utf8Stream::finish_open(std::string_view& piece) {
  while (!open_.empty() && !piece.empty()) {
    open_.push_back(piece.front());
    piece.remove_prefix(1);
    if (open_.size() < length_from(open_.front())) continue;
    if (!is_valid_utf8(open_)) return false;
    open_.clear();
  }
  return true;
}

bool Utf8Stream::add(std::string_view piece) {
  if (!finish_open(piece)) return false;
  while (!piece.empty()) {
    std::string_view slice = piece.substr(0, std::min(piece.size(), kSliceBytes));
    piece.remove_prefix(slice.size());
    // A character left open at the end of a slice goes on in the next one, or waits for the
    // next piece.
    const std::size_t open = open_tail(slice);
    if (piece.empty()) {
      open_.assign(slice.substr(open));
    } else {
      piece = std::string_view(slice.data() + open, slice.size() - open + piece.size());
    }
    slice = slice.substr(0, open);
    if (!is_valid_utf8(slice)) return false;
  }
  return true;
}

}  // namespace quorlane::text
