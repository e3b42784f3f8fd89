#include "common/utf8_decoding_buf.hpp"

#include <algorithm>
#include <string_view>

namespace quorlane::text {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{64} << 10U;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ICU's converters stand in for a browser's decoder: by default they read each ill-formed sequence
// as U+FFFD by the same rule.
UConverter* open_utf8() {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("UTF-8", &error);
  return U_SUCCESS(error) ? converter : nullptr;
}

}  // namespace

Utf8DecodingBuf::Utf8DecodingBuf(std::streambuf& source)
    : source_(source), from_(open_utf8()), to_(open_utf8()), in_(kBlockBytes), out_(kBlockBytes) {
  setg(out_.data(), out_.data(), out_.data());
}

Utf8DecodingBuf::int_type Utf8DecodingBuf::underflow() {
  while (gptr() == egptr()) {
    if (!decode_more()) return traits_type::eof();
  }
  return traits_type::to_int_type(*gptr());
}

bool Utf8DecodingBuf::decode_more() {
  if (done_ || !from_ || !to_) return false;
  if (in_next_ == in_end_ && !source_ended_) {
    const std::streamsize got = std::max<std::streamsize>(
        source_.sgetn(in_.data(), static_cast<std::streamsize>(in_.size())), 0);
    source_ended_ = got == 0;
    in_next_ = in_.data();
    in_end_ = in_next_ + got;
  }
  char* out = out_.data();
  UErrorCode error = U_ZERO_ERROR;
  ucnv_convertEx(to_.get(), from_.get(), &out, out_.data() + out_.size(), &in_next_, in_end_,
                 pivot_.data(), &pivot_source_, &pivot_target_, pivot_.data() + pivot_.size(),
                 /*reset=*/static_cast<UBool>(!started_),
                 /*flush=*/static_cast<UBool>(source_ended_), &error);
  started_ = true;
  // A full buffer leaves the rest, converted or not, for the next call.
  if (error != U_BUFFER_OVERFLOW_ERROR && (source_ended_ || U_FAILURE(error))) done_ = true;
  char* begin = out_.data();
  // The first character comes out whole: the buffer holds far more than one.
  if (!mark_checked_ && out != begin) {
    mark_checked_ = true;
    if (std::string_view(begin, out).starts_with(kByteOrderMark)) begin += kByteOrderMark.size();
  }
  setg(begin, begin, out);
  return true;
}

}  // namespace quorlane::text
