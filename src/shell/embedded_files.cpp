/*
 * Decodes Brotli-compressed files carried in the program and looks them up by key in the generated
 * tables. find_embedded binary-searches a sorted table and passes the matching entry to
 * brotli_decompress. That function drives the streaming decoder with a fixed input piece and
 * output window.
 */
#include "shell/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace quorlane::shell {

namespace {

constexpr std::size_t kPiece = 4096;

// Lets unique_ptr free the decoder state on every return path.
struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::string> brotli_decompress(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::string plain;
  // The compressed size is only a first guess at the output size.
  plain.reserve(compressed.size());
  std::array<std::uint8_t, kPiece> window{};
  std::size_t offset = 0;
  std::size_t available_in = 0;
  const std::uint8_t* next_in = nullptr;
  for (;;) {
    // Input is refilled only after the decoder has consumed the previous piece, so offset advances
    // by at most 4096 bytes at a time.
    if (available_in == 0 && offset < compressed.size()) {
      const std::size_t piece = std::min(kPiece, compressed.size() - offset);
      next_in = reinterpret_cast<const std::uint8_t*>(compressed.data() + offset);
      available_in = piece;
      offset += piece;
    }
    std::uint8_t* next_out = window.data();
    std::size_t available_out = window.size();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Whatever the decoder wrote this round is appended before the result is examined, so no
    // output is lost on success.
    plain.append(reinterpret_cast<const char*>(window.data()), window.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        return plain;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // The decoder wants more input but every byte has been fed, so the stream ended early.
        if (available_in == 0 && offset >= compressed.size()) return std::nullopt;
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

std::optional<std::string> find_embedded(std::span<const EmbeddedFile> table,
                                         std::string_view key) {
  const auto it =
      std::lower_bound(table.begin(), table.end(), key,
                       [](const EmbeddedFile& e, std::string_view k) { return e.key < k; });
  // lower_bound gives the first key not less than `key`, so equality must still be checked; the
  // search relies on the table being sorted by key.
  if (it == table.end() || it->key != key) return std::nullopt;
  return brotli_decompress(it->data);
}

std::optional<std::string> find_page_file(std::string_view key) {
  return find_embedded(page_files_table(), key);
}

std::optional<std::string> find_program_resource(std::string_view key) {
  return find_embedded(program_resources_table(), key);
}

}  // namespace quorlane::shell
