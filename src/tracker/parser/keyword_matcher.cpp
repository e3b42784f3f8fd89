/*
 * Indexes keywords by their first two bytes so that a text is scanned once. The constructor packs
 * each keyword's leading bytes into a 16-bit head, hashes it into a bucket, sorts the entries by
 * bucket and records where each bucket starts. match hashes every adjacent byte pair of the text,
 * walks only that bucket's entries and compares the rest of each candidate.
 */
#include "tracker/parser/keyword_matcher.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quorlane::tracker::parser {

std::uint16_t KeywordMatcher::head_of(unsigned char first, unsigned char second) {
  return static_cast<std::uint16_t>((first << 8) | second);
}

std::size_t KeywordMatcher::bucket_of(std::uint16_t head) {
  // Folds the two bytes so that ASCII letter pairs spread over the buckets.
  return (head ^ (head >> 6) ^ (head >> 11)) & (kBuckets - 1);
}

KeywordMatcher::KeywordMatcher(std::span<const Keyword> keywords) {
  // starts_ holds 16-bit offsets, so the entry count must stay below 0xFFFF.
  if (keywords.size() >= 0xFFFF) std::abort();
  entries_.reserve(keywords.size());
  for (const Keyword& k : keywords) {
    if (k.text.size() < 2 || k.tag >= kMaxTags) std::abort();
    entries_.push_back(
        {head_of(static_cast<unsigned char>(k.text[0]), static_cast<unsigned char>(k.text[1])),
         k.tag, k.text});
  }
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return bucket_of(a.head) < bucket_of(b.head);
  });
  std::size_t next = 0;
  // Runs to kBuckets inclusive, so starts_[kBuckets] equals the entry count and closes the last
  // bucket.
  for (std::size_t b = 0; b <= kBuckets; ++b) {
    while (next < entries_.size() && bucket_of(entries_[next].head) < b) ++next;
    starts_[b] = static_cast<std::uint16_t>(next);
  }
}

KeywordMatcher::Tags KeywordMatcher::match(std::string_view text) const {
  Tags found;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i + 1 < size; ++i) {
    const std::uint16_t head = head_of(bytes[i], bytes[i + 1]);
    const std::size_t bucket = bucket_of(head);
    for (std::size_t e = starts_[bucket]; e < starts_[bucket + 1]; ++e) {
      const Entry& entry = entries_[e];
      // Different heads can share a bucket, so the exact head is checked. The size test keeps
      // memcmp inside the text.
      if (entry.head != head || entry.text.size() > size - i) continue;
      if (std::memcmp(bytes + i + 2, entry.text.data() + 2, entry.text.size() - 2) == 0) {
        found.set(entry.tag);
      }
    }
  }
  return found;
}

}  // namespace quorlane::tracker::parser
