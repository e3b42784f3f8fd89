/*
 * Serves a stream feed's bytes one block at a time. Each refill replaces the window with the next
 * block read, so only one block of the stream is ever held.
 */
#include "backup/parser_feed.hpp"

namespace quorlane::backup {
namespace {

// 64 << 10 is 65536 bytes per block.
constexpr std::size_t kBlockBytes = std::size_t{64} << 10U;

}  // namespace

ParserFeed::ParserFeed(std::istream& in) : in_(&in), block_(kBlockBytes) {}

void ParserFeed::refill() {
  // A partial last read still gives its bytes through gcount; the next refill finds the stream
  // failed and leaves the window empty, which window() reports as the end.
  if (in_ == nullptr || !*in_) return;
  in_->read(block_.data(), static_cast<std::streamsize>(block_.size()));
  window_ = std::string_view(block_.data(), static_cast<std::size_t>(in_->gcount()));
}

}  // namespace quorlane::backup
