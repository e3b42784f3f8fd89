#pragma once
// The text a JSON string stands for, decoded in the buffer that holds the JSON, so that a large
// answer is turned into its text without a second copy beside it.
// Thread: any; works on the caller's string only.
#include <string>

namespace quorlane::json {

// When `json` is one well-formed JSON string (quotation marks included), replaces it with the
// UTF-8 text it holds and returns true; \u escapes become UTF-8, a surrogate without its pair
// becomes U+FFFD as a UTF-8 decoder reads it. Otherwise returns false and leaves `json` unchanged.
bool unescape_string_in_place(std::string& json);

}  // namespace quorlane::json
