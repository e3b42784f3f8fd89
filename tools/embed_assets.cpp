// Build-time tool: compresses every file below a folder with Brotli and writes a C++ source that
// holds them as a constant table keyed by "/"-rooted path, sorted by key, identical contents
// stored once. Usage: embed_assets <folder> <output.cpp> <table function name>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kQuality = BROTLI_MAX_QUALITY;
constexpr int kWindowBits = 22;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool compress(const std::string& plain, std::string& out) {
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size());
  if (size == 0) size = plain.size() + 1024;
  out.resize(size);
  const bool ok = BrotliEncoderCompress(kQuality, kWindowBits, BROTLI_MODE_GENERIC, plain.size(),
                                        reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                                        reinterpret_cast<std::uint8_t*>(out.data())) == BROTLI_TRUE;
  out.resize(size);
  return ok;
}

// A C++ string literal of the raw bytes, split into lines; octal escapes keep it compact.
void write_bytes(std::ostream& out, const std::string& bytes) {
  out << "\n    \"";
  int column = 0;
  for (unsigned char c : bytes) {
    if (column >= 100) {
      out << "\"\n    \"";
      column = 0;
    }
    char buffer[8];
    const int n = std::snprintf(buffer, sizeof buffer, "\\%o", c);
    out << buffer;
    column += n;
  }
  out << '"';
}

// Keys are written into the source as they are; anything that would need escaping is refused.
bool plain_key(const std::string& key) {
  return std::none_of(key.begin(), key.end(), [](unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\' || c == 0x7f;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: embed_assets <folder> <output.cpp> <table function name>\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::map<std::string, fs::path> files;  // sorted by key
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string key = "/" + fs::relative(entry.path(), root).generic_string();
    if (!plain_key(key)) {
      std::fprintf(stderr, "embed_assets: unsupported file name %s\n", key.c_str());
      return 1;
    }
    files.emplace(key, entry.path());
  }
  if (files.empty()) {
    std::fprintf(stderr, "embed_assets: no files below %s\n", argv[1]);
    return 1;
  }

  std::ostringstream out;
  out << "// Generated at build time by embed_assets from " << root.generic_string()
      << "; not to be edited.\n"
      << "#include \"shell/embedded_files.hpp\"\n\nnamespace quorlane::shell {\n\nnamespace {\n\n";
  std::map<std::string, int> blob_of_content;  // plain content -> blob number
  std::vector<std::pair<std::string, int>> keys;
  for (const auto& [key, path] : files) {
    const std::string plain = read_file(path);
    auto [it, fresh] = blob_of_content.emplace(plain, static_cast<int>(blob_of_content.size()));
    if (fresh) {
      std::string packed;
      if (!compress(plain, packed)) {
        std::fprintf(stderr, "embed_assets: cannot compress %s\n", path.c_str());
        return 1;
      }
      out << "constexpr char kBlob" << it->second << "[] =";
      write_bytes(out, packed);
      out << ";\nconstexpr std::size_t kBlob" << it->second << "Size = " << packed.size()
          << ";\n\n";
    }
    keys.emplace_back(key, it->second);
  }
  out << "constexpr EmbeddedFile kFiles[] = {\n";
  for (const auto& [key, blob] : keys) {
    out << "    {\"" << key << "\", {kBlob" << blob << ", kBlob" << blob << "Size}},\n";
  }
  out << "};\n\n}  // namespace\n\nstd::span<const EmbeddedFile> " << argv[3]
      << "() { return kFiles; }\n\n}  // namespace quorlane::shell\n";

  const fs::path target = argv[2];
  fs::create_directories(target.parent_path());
  const fs::path temporary = target.string() + ".tmp";
  std::ofstream(temporary, std::ios::binary) << out.str();
  fs::rename(temporary, target);
  return 0;
}
