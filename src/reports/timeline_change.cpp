/*
 * Computes change keys for a day timeline by hashing a window name and then the JSON of each
 * settled entry in turn with FNV-1a. A client's known key is compared against the hash at the one
 * prefix length the key names. Every stored entry but the last is settled, so the key covers
 * stored_entries - 1 entries. The answer is the span of entries after the kept prefix.
 */
#include "reports/timeline_change.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

#include "db/intervals/interval_json.hpp"

namespace quorlane::reports {
namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
constexpr int kHashDigits = 16;

// FNV-1a: a change key only tells this program's own answers apart, so a fast hash serves.
void mix(std::uint64_t& hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
}

std::string hex(std::uint64_t value) {
  std::string out(kHashDigits, '0');
  for (auto digit = out.rbegin(); digit != out.rend(); ++digit, value >>= 4U)
    *digit = "0123456789abcdef"[value & 0xFU];
  return out;
}

struct KnownKey {
  std::size_t count = 0;
  std::string_view hash;
};

std::optional<KnownKey> parse_key(std::string_view key) {
  const auto colon = key.find(':');
  // Exactly 16 characters must follow the first colon. from_chars then rejects an empty or
  // non-decimal count, including one with a sign.
  if (colon == std::string_view::npos || key.size() - colon - 1 != kHashDigits) return std::nullopt;
  KnownKey known;
  const char* first = key.data();
  const char* last = key.data() + colon;
  auto [end, ec] = std::from_chars(first, last, known.count);
  if (ec != std::errc() || end != last) return std::nullopt;
  known.hash = key.substr(colon + 1);
  return known;
}

}  // namespace

TimelineChange timeline_since(const DayTimeline& day, std::string_view window,
                              std::string_view known_key) {
  const std::size_t settled = day.stored_entries == 0 ? 0 : day.stored_entries - 1;
  if (!day.settled_key.empty() && day.settled_key == known_key) {
    return {day.settled_key, settled, std::span(day.entries).subspan(settled)};
  }
  const auto known = parse_key(known_key);
  std::uint64_t hash = kFnvOffset;
  mix(hash, window);
  TimelineChange change;
  std::string text;
  for (std::size_t i = 0;; ++i) {
    // The test comes before the break, so a count equal to settled is checked against the full
    // hash. For a key "3:…", kept becomes 3 only when the hash after the first three entries
    // matches, and a count above settled never matches.
    if (known && known->count == i && known->hash == hex(hash)) change.kept = i;
    if (i == settled) break;
    text.clear();
    db::write_intervals_json(std::span(day.entries).subspan(i, 1), text);
    mix(hash, text);
  }
  change.change_key = std::to_string(settled) + ":" + hex(hash);
  change.intervals = std::span(day.entries).subspan(change.kept);
  return change;
}

}  // namespace quorlane::reports
