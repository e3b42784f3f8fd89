#pragma once
// A long text built by appending, held in fixed-size chunks of memory mapped for it alone: it
// grows without ever being copied, and each chunk goes back to the system the moment it is freed,
// wherever the allocator would have placed a block of that size. Handing the text over as one
// string holds it about once, plus one chunk. Chunks and that string ask for huge pages, so that
// writing the text twice costs few page faults.
// Thread: one owner at a time; no shared state.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane {

class TextChunks {
 public:
  // Appends `text` after what is held. Throws std::bad_alloc when no memory can be mapped.
  void append(std::string_view text);
  // The characters held.
  [[nodiscard]] std::size_t size() const { return size_; }
  // Appends the whole text to `out` and empties this one, each chunk freed once copied.
  void move_into(std::string& out);

 private:
  static constexpr std::size_t kChunkBytes = std::size_t{4} << 20U;

  struct Unmap {
    void operator()(char* data) const;
  };
  struct Chunk {
    std::unique_ptr<char, Unmap> data;
    std::size_t used = 0;
  };

  std::vector<Chunk> chunks_;
  std::size_t size_ = 0;
};

}  // namespace quorlane
