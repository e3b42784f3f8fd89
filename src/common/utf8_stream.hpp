#pragma once
// A check of UTF-8 text handed over in pieces, a character possibly split between two of them,
// keeping nothing of it but the few bytes of a character not yet whole: a text far too long to
// keep is still checked as strictly as one read whole.
// Thread: one owner at a time; no shared state.
#include <cstddef>
#include <string>
#include <string_view>

namespace quorlane::text {

class Utf8Stream {
 public:
  // Takes the next piece; false once the bytes taken so far cannot be well-formed UTF-8.
  [[nodiscard]] bool add(std::string_view piece);
  // True when the bytes taken so far are well-formed UTF-8 whole, no character left open.
  [[nodiscard]] bool complete() const { return open_.empty(); }

 private:
  // Finishes the open character with the first bytes of `piece`; false when it cannot be.
  bool finish_open(std::string_view& piece);

  std::string open_;  // the first bytes of a character whose last ones have not come yet
};

}  // namespace quorlane::text
