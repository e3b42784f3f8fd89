#pragma once
// Files carried inside the program, each compressed as one Brotli stream: the page files (the
// page build's output) and the program's own resources (window and tray icons). The tables are
// generated at build time by tools/embed_assets; lookups decompress anew on every call.
// Thread: any; the tables are constant and nothing is cached.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorlane::shell {

// One table entry: the file's path below the root, beginning with "/", and its compressed bytes.
// Tables are sorted by key; two keys may share one `data`.
struct EmbeddedFile {
  std::string_view key;
  std::string_view data;
};

// The generated tables.
[[nodiscard]] std::span<const EmbeddedFile> page_files_table();
[[nodiscard]] std::span<const EmbeddedFile> program_resources_table();

// Decodes one complete Brotli stream, fed in pieces of at most 4096 bytes through a 4096-byte
// output window. None when the stream is damaged or ends early.
[[nodiscard]] std::optional<std::string> brotli_decompress(std::string_view compressed);

// The plain bytes of the entry whose key equals `key` byte for byte, or none when there is no such
// key or its stream does not decode.
[[nodiscard]] std::optional<std::string> find_embedded(std::span<const EmbeddedFile> table,
                                                       std::string_view key);

// A lookup of page files by path ("/index.html"): plain bytes, none when the path is not a key.
using PageFileLookup = std::optional<std::string> (*)(std::string_view path);

// find_embedded() on the page files and on the program resources.
[[nodiscard]] std::optional<std::string> find_page_file(std::string_view key);
[[nodiscard]] std::optional<std::string> find_program_resource(std::string_view key);

}  // namespace quorlane::shell
