#pragma once
// A stream buffer that reads the bytes of another one as a web page reads a file as text (UTF-8
// decoding): a leading byte-order mark is dropped and each ill-formed sequence becomes U+FFFD, one
// for each longest part that could have begun a character. Well-formed text passes unchanged, so
// a file the program reads itself gives the text the page would have read from it.
// Thread: one owner at a time; no shared state.
#include <unicode/ucnv.h>

#include <array>
#include <cstddef>
#include <memory>
#include <streambuf>
#include <vector>

namespace quorlane::text {

class Utf8DecodingBuf final : public std::streambuf {
 public:
  // Reads `source`, which must outlive this buffer, to its end; a failed read of it reads as the
  // end.
  explicit Utf8DecodingBuf(std::streambuf& source);
  Utf8DecodingBuf(const Utf8DecodingBuf&) = delete;
  Utf8DecodingBuf& operator=(const Utf8DecodingBuf&) = delete;
  ~Utf8DecodingBuf() override = default;

 protected:
  int_type underflow() override;

 private:
  struct Close {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
  };
  using Converter = std::unique_ptr<UConverter, Close>;

  // Decodes what is at hand into `out_`, reading more of the source first when nothing is; false
  // once everything has been decoded.
  bool decode_more();

  std::streambuf& source_;
  Converter from_;  // the bytes read, to UTF-16
  Converter to_;    // from UTF-16 back to UTF-8
  std::vector<char> in_;
  const char* in_next_ = nullptr;  // the bytes of `in_` not yet decoded run from here
  const char* in_end_ = nullptr;
  std::vector<char> out_;
  std::array<UChar, 1024> pivot_{};
  UChar* pivot_source_ = pivot_.data();
  UChar* pivot_target_ = pivot_.data();
  bool started_ = false;
  bool mark_checked_ = false;  // whether the first character has been seen
  bool source_ended_ = false;
  bool done_ = false;
};

}  // namespace quorlane::text
