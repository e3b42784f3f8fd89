// The embedded page files and program resources: exact-key lookup, Brotli streams that are whole,
// cut or damaged, and what the page request answers carry.
#include "shell/embedded_files.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <regex>

#include "shell/page_response.hpp"

namespace quorlane::shell {
namespace {

// Compresses at Brotli quality 5 with a 2^22-byte window. The buffer is the encoder's worst-case
// bound plus slack, so it cannot run out of room, and it is then trimmed to the size the encoder
// writes back through `size`.
std::string compress(const std::string& plain) {
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()) + 16, '\0');
  std::size_t size = out.size();
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
  // returns a value; a failure still fails the calling test.
  EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, plain.size(),
                                    reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// Data that does not compress well, so the stream spans many 4096-byte input pieces.
std::string noise(std::size_t size) {
  std::string s(size, '\0');
  std::uint32_t x = 12345;
  for (auto& c : s) {
    // A linear congruential step from a fixed seed, so every run produces the same bytes. Only the
    // top byte of each state is kept, because the low bits of such a generator repeat quickly.
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

TEST(EmbeddedFilesTest, BrotliStreamsDecodeWholeOrNotAtAll) {
  const std::string big = noise(70000);
  const std::string packed = compress(big);
  // Makes sure the stream really spans more than three of the 4096-byte input pieces mentioned
  // above, so decoding has to cross piece boundaries.
  ASSERT_GT(packed.size(), 3 * 4096U);
  EXPECT_EQ(brotli_decompress(packed), big);
  // An encoded empty text must decode to an empty string. This is a successful result, distinct
  // from the zero-byte input below, which must give no value at all.
  EXPECT_EQ(brotli_decompress(compress("")), "");
  EXPECT_EQ(brotli_decompress(compress(std::string(100000, 'a'))), std::string(100000, 'a'));

  struct Case {
    const char* what;
    std::string stream;
  };
  const Case broken[] = {
      {"cut in the middle", packed.substr(0, packed.size() / 2)},
      {"last byte missing", packed.substr(0, packed.size() - 1)},
      {"empty input", ""},
      {"not brotli", std::string("\xff\xff\xff\xff plain text", 15)},
  };
  // Every broken stream, even one missing only its final byte, must give no value, never the part
  // decoded before the damage.
  for (const auto& c : broken) EXPECT_FALSE(brotli_decompress(c.stream)) << c.what;
}

TEST(EmbeddedFilesTest, LookupIsExactAndDamagedEntriesCountAsMissing) {
  const std::string hello = compress("hello");
  const std::string damaged = hello.substr(0, hello.size() - 1);
  // "/b.txt" holds a valid stream with its last byte cut. The lookups below show that a damaged
  // entry answers like an absent key, not with partial text.
  const EmbeddedFile table[] = {{"/a.txt", hello}, {"/b.txt", damaged}, {"/c.txt", hello}};
  EXPECT_EQ(find_embedded(table, "/a.txt"), "hello");
  EXPECT_EQ(find_embedded(table, "/c.txt"), "hello");
  // Matching is exact: a different case, a missing leading slash, a trailing space, the bare root,
  // the empty key and an unknown name all miss.
  for (const char* missing : {"/b.txt", "/A.txt", "a.txt", "/a.txt ", "/", "", "/d.txt"}) {
    EXPECT_FALSE(find_embedded(table, missing)) << missing;
  }
}

TEST(EmbeddedFilesTest, PageDocumentAndEverythingItRefersToAreThere) {
  const auto index = find_page_file("/index.html");
  ASSERT_TRUE(index);
  EXPECT_TRUE(index->starts_with("<!doctype html>"));
  // No theme is written into the document: the start-up script puts the stored one on the root
  // before the first paint, ahead of the page script.
  EXPECT_NE(index->find(R"(<html lang="en">)"), std::string::npos);
  // The start-up script must come before the first mention of the bundled page script under
  // ./assets/index-, so that it runs first.
  EXPECT_LT(index->find(R"(<script src="./first-paint.js"></script>)"),
            index->find("./assets/index-"));
  EXPECT_NE(index->find("<title>Quorlane - Productivity &amp; Activity Monitor</title>"),
            std::string::npos);
  EXPECT_NE(index->find("<body>"), std::string::npos);
  EXPECT_NE(index->find(R"(<div id="root"></div>)"), std::string::npos);
  EXPECT_FALSE(find_page_file("/INDEX.HTML"));
  EXPECT_FALSE(find_page_file("index.html"));

  // Captures the path after the leading "." of each src or href attribute. For example,
  // src="./first-paint.js" gives "/first-paint.js", the same form the lookup keys use.
  const std::regex reference(R"((?:src|href)="\.(/[^"]+)\")");
  int references = 0;
  for (std::sregex_iterator it(index->begin(), index->end(), reference), end; it != end; ++it) {
    const std::string path = (*it)[1];
    const auto first = find_page_file(path);
    ASSERT_TRUE(first) << path;
    // A second lookup must decode to equal bytes, so repeated requests for one file always get the
    // same content.
    EXPECT_EQ(find_page_file(path), first) << "every request decodes the same bytes: " << path;
    ++references;
  }
  EXPECT_EQ(references, 4) << "the tab icon, the start-up script, the page script, the stylesheet";
}

TEST(EmbeddedFilesTest, CompanyLogoIsOneJpegUnderTwoNames) {
  const auto png = find_page_file("/morlith-logo.png");
  ASSERT_TRUE(png);
  // Both names must give the same bytes, and those bytes begin with the JPEG start marker FF D8
  // FF, whichever extension was asked for.
  EXPECT_EQ(png, find_page_file("/morlith-logo.jpg"));
  EXPECT_TRUE(png->starts_with("\xff\xd8\xff"));
}

TEST(EmbeddedFilesTest, ProgramResourcesHoldTheIcons) {
  for (const char* key : {"/tray-icon.png", "/app-icon.png"}) {
    const auto icon = find_program_resource(key);
    ASSERT_TRUE(icon) << key;
    // The full 8-byte PNG signature, so the check also catches bytes changed in transfer.
    EXPECT_TRUE(icon->starts_with("\x89PNG\r\n\x1a\n")) << key;
  }
}

TEST(PageResponseTest, AnswersCarryTheFileAndItsType) {
  struct Case {
    const char* path;
    int status;
    const char* type;
  };
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/index.html", 200, "text/html; charset=utf-8"},
      {"/favicon.svg", 200, "image/svg+xml"},
      {"/app-icon.png", 200, "image/png"},
      {"/morlith-logo.jpg", 200, "image/jpeg"},
      {"/missing.js", 404, "text/plain; charset=utf-8"},
      {"/Index.html", 404, "text/plain; charset=utf-8"},
      {"", 404, "text/plain; charset=utf-8"},
  };
  for (const auto& c : cases) {
    // "/" is served as index.html. Unknown, wrong-case and empty paths answer 404 with a
    // plain-text "Not Found" body.
    const PageResponse response = serve_page_file(c.path);
    EXPECT_EQ(response.status, c.status) << c.path;
    EXPECT_EQ(response.content_type, c.type) << c.path;
    if (c.status == 404) {
      EXPECT_EQ(response.body, "Not Found");
    }
  }
  EXPECT_EQ(serve_page_file("/").body, *find_page_file("/index.html"));
}

TEST(PageResponseTest, TypesFollowTheExtensionInAnyCase) {
  // Only the last extension counts, and it is compared without regard to case: ".CSS" is CSS,
  // while ".gz", or no extension at all, falls back to application/octet-stream.
  EXPECT_EQ(content_type_for("/assets/index-1a2B.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("/assets/index-1a2B.CSS"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("/data.json"), "application/json");
  EXPECT_EQ(content_type_for("/archive.tar.gz"), "application/octet-stream");
  EXPECT_EQ(content_type_for("/noextension"), "application/octet-stream");
}

}  // namespace
}  // namespace quorlane::shell
