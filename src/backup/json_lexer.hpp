#pragma once
// The tokens of a backup text, read from its feed: strict JSON (RFC 8259) with well-formed UTF-8,
// blanks between tokens passed over without being kept. A text or a number is held only while it
// is the current token. A number is refused as soon as it passes its bound
// (backup/backup_limits.hpp); a longer text is read to its end, checked but not kept past its
// bound, and cut by the rule of backup/long_texts.hpp, so that no token grows memory with the
// file.
// Thread: one lexer per reading; no shared state.
#include <cstddef>
#include <cstdint>
#include <string>

#include "backup/backup_scalar.hpp"
#include "backup/parser_feed.hpp"
#include "common/utf8_stream.hpp"

namespace quorlane::backup {

enum class Token : std::uint8_t {
  begin_object,
  end_object,
  begin_array,
  end_array,
  colon,
  comma,
  text,  // `text()` holds it, unescaped
  number,
  literal_true,
  literal_false,
  literal_null,
  end,    // no byte but blanks is left
  fault,  // `fault()` says why
};

class JsonLexer {
 public:
  // Cuts texts longer than `max_text_bytes` once unescaped.
  JsonLexer(ParserFeed& feed, std::size_t max_text_bytes)
      : feed_(feed), max_text_bytes_(max_text_bytes) {}

  // The next token; after a fault, the fault again.
  Token next();

  // The value of the last text, number or literal token, as the reader's checks take it.
  [[nodiscard]] Scalar scalar(Token token) const;
  // Why the text was refused: "not JSON: <reason> at byte <offset>".
  [[nodiscard]] const std::string& fault() const { return fault_; }
  // The offset of the byte after the last token.
  [[nodiscard]] std::uint64_t offset() const { return feed_.offset(); }

 private:
  Token refuse(std::string_view reason);
  Token literal(std::string_view rest, Token token);
  Token number();
  Token text();
  // Appends the character of one escape (after its reverse solidus); false on a fault.
  bool escape();
  // Appends the character of a \u escape, two of them for a surrogate pair; false on a fault.
  bool unicode_escape();
  // The four hexadecimal digits of a \u escape, or -1.
  std::int32_t hex4();
  // Appends `bytes` to the text, or past its bound only checks them; false (with the fault set)
  // when they cannot be well-formed UTF-8.
  bool append(std::string_view bytes);
  // The text's end: checks it and, when it passed its bound, cuts it; false on a fault.
  bool end_text();

  ParserFeed& feed_;
  std::size_t max_text_bytes_;
  std::string text_;
  bool text_cut_ = false;        // the text passed its bound: `text_` holds its start
  text::Utf8Stream past_bound_;  // what follows that start, checked but not kept
  Scalar number_;
  std::string fault_;
};

}  // namespace quorlane::backup
