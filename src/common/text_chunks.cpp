#include "common/text_chunks.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace quorlane {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t{2} << 20U;

// Maps `bytes` (a whole number of huge pages) on a huge page's boundary and asks for huge pages:
// filling them then takes one page fault per 2 MiB instead of one per 4 KiB, most of the cost of
// fresh memory on some virtual machines. Only the huge pages the text reaches become resident.
char* map_chunk(std::size_t bytes) {
  void* mapped =
      mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto address = reinterpret_cast<std::uintptr_t>(mapped);
  const std::size_t head = (kHugePage - address % kHugePage) % kHugePage;
  char* chunk = static_cast<char*>(mapped) + head;
  if (head > 0) (void)munmap(mapped, head);
  (void)munmap(chunk + bytes, kHugePage - head);
  (void)madvise(chunk, bytes, MADV_HUGEPAGE);
  return chunk;
}

// Asks for the whole pages of `out`'s reserved buffer to be huge ones, as `map_chunk` does; a
// buffer smaller than a huge page is left alone.
void prefer_huge_pages(std::string& out) {
  const auto address = reinterpret_cast<std::uintptr_t>(out.data());
  const std::size_t skip = (kPage - address % kPage) % kPage;
  if (out.capacity() < skip + kHugePage) return;
  const std::size_t length = (out.capacity() - skip) / kPage * kPage;
  (void)madvise(out.data() + skip, length, MADV_HUGEPAGE);
}

}  // namespace

void TextChunks::Unmap::operator()(char* data) const { (void)munmap(data, kChunkBytes); }

void TextChunks::append(std::string_view text) {
  while (!text.empty()) {
    if (chunks_.empty() || chunks_.back().used == kChunkBytes) {
      chunks_.push_back(Chunk{std::unique_ptr<char, Unmap>(map_chunk(kChunkBytes)), 0});
    }
    Chunk& chunk = chunks_.back();
    const std::size_t n = std::min(text.size(), kChunkBytes - chunk.used);
    std::memcpy(chunk.data.get() + chunk.used, text.data(), n);
    chunk.used += n;
    size_ += n;
    text.remove_prefix(n);
  }
}

void TextChunks::move_into(std::string& out) {
  out.reserve(out.size() + size_);
  prefer_huge_pages(out);
  for (Chunk& chunk : chunks_) {
    out.append(chunk.data.get(), chunk.used);
    chunk.data.reset();
  }
  chunks_.clear();
  size_ = 0;
}

}  // namespace quorlane
