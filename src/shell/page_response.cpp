/*
 * Serves embedded page files. serve_page_file maps "/" to the index, asks the lookup for the body
 * and labels a hit with content_type_for, which matches the path's ending against a small table.
 */
#include "shell/page_response.hpp"

#include <array>
#include <utility>

namespace quorlane::shell {

namespace {

// The suffixes must be lower case and are tried in order, the first match winning; ".js" cannot
// match "x.json", since only endings are compared.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".ico", "image/x-icon"},
    {".webp", "image/webp"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain; charset=utf-8"},
}};

// Only the text side is folded, and only ASCII A to Z: "LOGO.PNG" has the tail ".PNG", which folds
// to ".png" and matches.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  for (const auto& [extension, type] : kTypes) {
    if (ends_with_ignoring_case(path, extension)) return type;
  }
  return "application/octet-stream";
}

PageResponse serve_page_file(std::string_view path, PageFileLookup lookup) {
  // The returned content type points into the static table, so the PageResponse's view stays valid
  // after this call.
  const std::string_view key = path == "/" ? std::string_view("/index.html") : path;
  auto body = lookup(key);
  if (!body) return PageResponse{404, "text/plain; charset=utf-8", "Not Found"};
  return PageResponse{200, content_type_for(key), std::move(*body)};
}

}  // namespace quorlane::shell
