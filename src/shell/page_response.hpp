#pragma once
// What the shell (and the harness's HTTP server) sends for a request of a page file: the file's
// plain bytes from the embedded table with the media type its extension announces, or a 404.
// Thread: any.
#include <string>
#include <string_view>

#include "shell/embedded_files.hpp"

namespace quorlane::shell {

struct PageResponse {
  int status = 200;
  std::string_view content_type;
  std::string body;
};

// The media type announced for a path, by its extension (letter case ignored):
// "application/octet-stream" for an unknown one.
[[nodiscard]] std::string_view content_type_for(std::string_view path);

// Answers `path` (the request's path, without query or fragment) from `lookup`: "/" stands for
// "/index.html"; every other path must equal a key exactly. A missing path, or a file whose
// stream does not decode, is answered 404 with the text "Not Found".
[[nodiscard]] PageResponse serve_page_file(std::string_view path,
                                           PageFileLookup lookup = &find_page_file);

}  // namespace quorlane::shell
