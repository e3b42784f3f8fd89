#pragma once
// Finds which of a fixed set of keywords occur in a text, in one pass over the text, so that the
// classifier's hundreds of "title contains" tests cost about as much as reading the title once.
// Thread: a built matcher is immutable and may be used from any thread. Locks: none.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quorlane::tracker::parser {

class KeywordMatcher {
 public:
  static constexpr std::size_t kMaxTags = 128;
  using Tags = std::bitset<kMaxTags>;

  // A keyword and the tag it reports; several keywords may share a tag.
  struct Keyword {
    std::string_view text;  // at least 2 bytes; must outlive the matcher
    std::uint16_t tag;      // below kMaxTags
  };

  // REQUIRES: every keyword meets the limits above (checked; a violation aborts, it is a table
  // bug).
  explicit KeywordMatcher(std::span<const Keyword> keywords);

  // The tags of every keyword that occurs in `text` as a byte-exact substring.
  [[nodiscard]] Tags match(std::string_view text) const;

 private:
  static constexpr std::size_t kBuckets = 1024;

  struct Entry {
    std::uint16_t head;  // the keyword's first two bytes
    std::uint16_t tag;
    std::string_view text;
  };

  static std::uint16_t head_of(unsigned char first, unsigned char second);
  static std::size_t bucket_of(std::uint16_t head);

  // Entries grouped by the bucket of their first two bytes; bucket b spans
  // [starts_[b], starts_[b + 1]).
  std::vector<Entry> entries_;
  std::array<std::uint16_t, kBuckets + 1> starts_{};
};

}  // namespace quorlane::tracker::parser
