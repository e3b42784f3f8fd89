#include "shell/download_name.hpp"

#include <string>

#include "common/text.hpp"

namespace quorlane::shell {

namespace {

// Extensions longer than this are not kept when a long name is shortened.
constexpr std::size_t kMaxKeptExtensionBytes = 16;

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Drops C0 controls, DEL and the C1 controls (U+0080..U+009F, "\xC2\x80".."\xC2\x9F").
// REQUIRES: `s` is well-formed UTF-8.
std::string without_controls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x20 || byte == 0x7F) continue;
    if (byte == 0xC2 && i + 1 < s.size()) {
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Removes dots and white space from the front, and from the back, until none is left there.
std::string_view strip_dots_and_space(std::string_view s) {
  for (;;) {
    const std::string_view before = s;
    s = text::trim(s);
    while (!s.empty() && s.front() == '.') s.remove_prefix(1);
    while (!s.empty() && s.back() == '.') s.remove_suffix(1);
    if (s == before) return s;
  }
}

// The position of the dot that starts the extension, or npos.
std::size_t extension_dot(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == 0 ? std::string_view::npos : dot;
}

// The first `limit` bytes of `s` or fewer, never splitting a character.
std::string_view cut_on_boundary(std::string_view s, std::size_t limit) {
  if (s.size() <= limit) return s;
  std::size_t end = limit;
  while (end > 0 && is_continuation_byte(s[end])) --end;
  return s.substr(0, end);
}

std::string shorten(std::string_view name) {
  if (name.size() <= kMaxDownloadNameBytes) return std::string(name);
  std::string_view extension;
  const std::size_t dot = extension_dot(name);
  if (dot != std::string_view::npos && name.size() - dot <= kMaxKeptExtensionBytes) {
    extension = name.substr(dot);
  }
  const std::string_view stem =
      strip_dots_and_space(cut_on_boundary(name, kMaxDownloadNameBytes - extension.size()));
  return std::string(stem) + std::string(extension);
}

}  // namespace

std::string sanitize_download_name(std::string_view suggested) {
  if (const std::size_t slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  const std::string clean = without_controls(text::to_valid_utf8(suggested));
  std::string name = shorten(strip_dots_and_space(clean));
  if (name.empty()) return std::string(kDefaultDownloadName);
  return name;
}

std::string numbered_download_name(std::string_view name, int attempt) {
  if (attempt == 0) return std::string(name);
  const std::string number = " (" + std::to_string(attempt) + ")";
  const std::size_t dot = extension_dot(name);
  if (dot == std::string_view::npos) return std::string(name) + number;
  return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

}  // namespace quorlane::shell
