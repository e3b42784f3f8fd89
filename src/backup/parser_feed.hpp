#pragma once
// The bytes of a backup text as the reader's lexer takes them: from a text in memory, or from a
// stream read a block at a time, so that reading a file holds one block of it at most. The lexer
// looks at what is at hand (`window`) and passes over what it has taken (`skip`), so that runs of
// plain bytes are taken whole rather than one call per byte.
// Thread: one feed per reading; no shared state.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string_view>
#include <vector>

namespace quorlane::backup {

class ParserFeed {
 public:
  // Reads `text`, which must outlive the feed.
  explicit ParserFeed(std::string_view text) : window_(text) {}
  // Reads `in` to its end (or its first failure, which reads as the end), a block at a time.
  explicit ParserFeed(std::istream& in);
  ParserFeed(const ParserFeed&) = delete;
  ParserFeed& operator=(const ParserFeed&) = delete;

  // The bytes at hand, read from the stream when none are left; empty only at the end.
  [[nodiscard]] std::string_view window() {
    if (window_.empty()) refill();
    return window_;
  }
  // Passes over the first `n` bytes of the window. REQUIRES: n <= window().size().
  void skip(std::size_t n) {
    window_.remove_prefix(n);
    taken_ += n;
  }
  // The next byte, or -1 at the end.
  [[nodiscard]] int peek() {
    const std::string_view at_hand = window();
    return at_hand.empty() ? -1 : static_cast<unsigned char>(at_hand.front());
  }
  // The next byte, passed over, or -1 at the end.
  int get() {
    const int byte = peek();
    if (byte >= 0) skip(1);
    return byte;
  }
  // How many bytes have been passed over: where the next byte stands in the text.
  [[nodiscard]] std::uint64_t offset() const { return taken_; }

 private:
  void refill();

  std::string_view window_;
  std::istream* in_ = nullptr;
  std::vector<char> block_;
  std::uint64_t taken_ = 0;
};

}  // namespace quorlane::backup
