#include "backup/parser_feed.hpp"

#include <utility>

namespace quorlane::backup {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{64} << 10U;

// A control character: a parse error inside a string and outside one alike.
constexpr char kRefusedByte = '\x01';

// The first byte of a byte-order mark; no JSON text starts with it.
constexpr char kMarkStart = '\xEF';

bool is_blank(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

}  // namespace

ParserFeed::ParserFeed(std::string_view text) : pending_(text) { advance(); }

ParserFeed::ParserFeed(std::istream& in) : in_(&in), block_(kBlockBytes) { advance(); }

bool ParserFeed::next_byte(char& byte) {
  if (pending_.empty() && in_ != nullptr) {
    in_->read(block_.data(), static_cast<std::streamsize>(block_.size()));
    pending_ = std::string_view(block_.data(), static_cast<std::size_t>(in_->gcount()));
  }
  if (pending_.empty()) return false;
  byte = pending_.front();
  pending_.remove_prefix(1);
  return true;
}

void ParserFeed::refuse(std::string reason) {
  fault_ = std::move(reason);
  current_ = kRefusedByte;
  pending_ = {};
  in_ = nullptr;
}

void ParserFeed::advance() {
  if (!fault_.empty()) {
    ended_ = true;
    return;
  }
  char byte = 0;
  for (;;) {
    if (!next_byte(byte)) {
      ended_ = true;
      return;
    }
    const bool first = std::exchange(first_, false);
    if (byte == '\0') return refuse("a NUL byte in the text");
    if (first && byte == kMarkStart) return refuse("a byte-order mark before the value");
    if (place_ != Place::between || !is_blank(byte) || !after_blank_) break;
  }
  switch (place_) {
    case Place::between:
      after_blank_ = is_blank(byte);
      if (byte == '"') place_ = Place::in_string;
      break;
    case Place::in_string:
      if (byte == '\\') {
        place_ = Place::escaped;
      } else if (byte == '"') {
        place_ = Place::between;
      }
      break;
    case Place::escaped:
      place_ = Place::in_string;
      break;
  }
  current_ = byte;
}

}  // namespace quorlane::backup
