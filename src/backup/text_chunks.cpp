/*
 * Holds appended text in fixed-size anonymous memory mappings rather than one growing buffer.
 * append fills the last chunk and maps a new one only when it is full. move_into then copies
 * everything, in order, into one string and releases the mappings.
 */
#include "backup/text_chunks.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace quorlane::backup {

// Each chunk is mapped at kChunkBytes whatever its fill, so it is unmapped at that same length.
void TextChunks::Unmap::operator()(char* data) const { (void)munmap(data, kChunkBytes); }

void TextChunks::append(std::string_view text) {
  while (!text.empty()) {
    if (chunks_.empty() || chunks_.back().used == kChunkBytes) {
      void* mapped =
          mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      // Bytes copied before the failing mapping stay appended and counted in size_.
      if (mapped == MAP_FAILED) throw std::bad_alloc();
      chunks_.push_back(Chunk{std::unique_ptr<char, Unmap>(static_cast<char*>(mapped)), 0});
    }
    Chunk& chunk = chunks_.back();
    // Example: 10 bytes free in the last chunk and 25 to append copy 10 here; the remaining 15 go
    // to a freshly mapped chunk on the next pass.
    const std::size_t n = std::min(text.size(), kChunkBytes - chunk.used);
    std::memcpy(chunk.data.get() + chunk.used, text.data(), n);
    chunk.used += n;
    size_ += n;
    text.remove_prefix(n);
  }
}

void TextChunks::move_into(std::string& out) {
  // One reserve for the whole text avoids the string growing again for each chunk.
  out.reserve(out.size() + size_);
  for (Chunk& chunk : chunks_) {
    out.append(chunk.data.get(), chunk.used);
    // Each mapping is released as soon as it is copied, so only the remaining chunks are still
    // held.
    chunk.data.reset();
  }
  chunks_.clear();
  size_ = 0;
}

}  // namespace quorlane::backup
