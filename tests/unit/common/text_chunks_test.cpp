#include "common/text_chunks.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quorlane {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20U;

// A piece of `size` characters that differs from its neighbours and along its length, so that a
// piece put in the wrong place or cut short shows.
std::string piece(std::size_t size, std::size_t number) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + number * 31) % 251);
  return text;
}

// Whatever the pieces' sizes against the chunks' (empty ones, pieces ending exactly on a chunk's
// end, pieces longer than several chunks), the text handed over is the pieces in order, after what
// the receiving string already held.
TEST(TextChunksTest, HandsOverExactlyWhatWasAppended) {
  const std::vector<std::vector<std::size_t>> cases = {
      {},
      {0, 0},
      {5},
      {4 * kMiB},
      {4 * kMiB - 1, 1, 1},
      {3 * kMiB, 2 * kMiB, 0, 7, 4 * kMiB},
      {9 * kMiB + 3, 11},
  };
  for (const auto& sizes : cases) {
    TextChunks chunks;
    std::string expected = "head:";
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const std::string text = piece(sizes[i], i);
      chunks.append(text);
      expected += text;
    }
    EXPECT_EQ(chunks.size(), expected.size() - 5);
    std::string out = "head:";
    chunks.move_into(out);
    EXPECT_TRUE(out == expected) << sizes.size() << " pieces";
    EXPECT_EQ(chunks.size(), 0U);
    // Used up, it starts again empty.
    chunks.append("again");
    std::string second;
    chunks.move_into(second);
    EXPECT_EQ(second, "again");
  }
}

}  // namespace
}  // namespace quorlane
