#pragma once
// The bytes of a backup text as the JSON parser reads them. The parser keeps every byte it reads
// from the end of one string or number to the start of the next (for its error messages), so a
// run of blanks between tokens would grow its memory with the run: each run passes as its first
// blank alone, which reads the same. Blanks inside strings are data and pass whole. A NUL byte,
// which the parser takes for the end of the text, and a byte-order mark, which it would pass
// over, are refused wherever they stand.
// Thread: one feed per parse; no shared state.
#include <cstddef>
#include <istream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quorlane::backup {

class ParserFeed {
 public:
  // Reads `text`, which must outlive the feed.
  explicit ParserFeed(std::string_view text);
  // Reads `in` to its end, a block at a time.
  explicit ParserFeed(std::istream& in);
  ParserFeed(const ParserFeed&) = delete;
  ParserFeed& operator=(const ParserFeed&) = delete;

  // The parser's view of the feed: an input iterator over the bytes it passes on.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Iterator() = default;
    explicit Iterator(ParserFeed* feed) : feed_(feed) {}
    char operator*() const { return feed_->current_; }
    Iterator& operator++() {
      feed_->advance();
      return *this;
    }
    bool operator==(const Iterator& other) const { return ended() == other.ended(); }

   private:
    [[nodiscard]] bool ended() const { return feed_ == nullptr || feed_->ended_; }
    ParserFeed* feed_ = nullptr;
  };

  [[nodiscard]] Iterator begin() { return Iterator(this); }
  [[nodiscard]] static Iterator end() { return {}; }

  // Why the text was refused before the parser saw its fault, or empty.
  [[nodiscard]] const std::string& fault() const { return fault_; }

 private:
  enum class Place : unsigned char { between, in_string, escaped };

  void advance();
  // The next byte of the source, false at its end.
  bool next_byte(char& byte);
  // Passes a byte the parser refuses wherever it stands, then ends the feed.
  void refuse(std::string reason);

  std::string_view pending_;
  std::istream* in_ = nullptr;
  std::vector<char> block_;
  bool first_ = true;
  Place place_ = Place::between;
  bool after_blank_ = false;
  char current_ = 0;
  bool ended_ = false;
  std::string fault_;
};

}  // namespace quorlane::backup
