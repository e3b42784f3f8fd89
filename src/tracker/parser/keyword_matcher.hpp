#pragma once
// Finds which of a fixed set of keywords occur in a text, in one pass over the text, so that the
// classifier's hundreds of "title contains" tests cost about as much as reading the title once; and
// ordered first-match rule lists built on it.
// Thread: built objects are immutable and may be used from any thread. Locks: none.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>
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

// An ordered list of rules over a text, answering the first that holds. `Rule` has `keywords` (a
// range of string_view, each at least 2 bytes) and `also` (a function taking the text, or null); a
// rule holds when the text contains one of its keywords as a byte-exact substring or `also` accepts
// the text.
template <typename Rule>
class FirstMatchRules {
 public:
  // REQUIRES: at most KeywordMatcher::kMaxTags rules (checked; a violation aborts).
  explicit FirstMatchRules(std::vector<Rule> rules)
      : rules_(std::move(rules)), matcher_(keywords_of(rules_)) {}

  // The first rule that holds for `text`, or null.
  [[nodiscard]] const Rule* first_match(std::string_view text) const {
    const KeywordMatcher::Tags hits = matcher_.match(text);
    for (std::size_t i = 0; i < rules_.size(); ++i) {
      const Rule& rule = rules_[i];
      if (hits.test(i) || (rule.also != nullptr && rule.also(text))) return &rule;
    }
    return nullptr;
  }

 private:
  static std::vector<KeywordMatcher::Keyword> keywords_of(const std::vector<Rule>& rules) {
    if (rules.size() > KeywordMatcher::kMaxTags) std::abort();
    std::vector<KeywordMatcher::Keyword> keywords;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      for (const std::string_view k : rules[i].keywords) {
        keywords.push_back({k, static_cast<std::uint16_t>(i)});
      }
    }
    return keywords;
  }

  std::vector<Rule> rules_;
  KeywordMatcher matcher_;
};

}  // namespace quorlane::tracker::parser
