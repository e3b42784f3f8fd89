#pragma once
// The rule that turns the file name a page suggests for a download into a name that is safe to
// create inside the user's Downloads folder, and the numbered names tried when that name is
// taken ("report (1).csv"). Pure text rules; the GTK backend and the tests share them.
// Thread: any; no shared state.
#include <string>
#include <string_view>

namespace quorlane::shell {

// Used when nothing usable is left of the suggested name.
inline constexpr std::string_view kDefaultDownloadName = "download";

// The longest name returned, in bytes, leaving room for " (NNNN)" under the usual 255-byte limit.
inline constexpr std::size_t kMaxDownloadNameBytes = 200;

// The base name of `suggested` made safe: only what follows the last '/' or '\'; ill-formed
// UTF-8 replaced by U+FFFD; control characters (C0, DEL, C1) removed; leading dots and white
// space and trailing white space and dots removed, so the name is never hidden, "." or "..";
// shortened to kMaxDownloadNameBytes on a character boundary, keeping a short extension. The
// result holds no path separator and is never empty: kDefaultDownloadName stands in.
[[nodiscard]] std::string sanitize_download_name(std::string_view suggested);

// `name` for attempt 0, else the number before the extension: "a.csv" -> "a (2).csv",
// "a" -> "a (2)". The extension is what follows the last dot, when that dot is not the first
// character. REQUIRES: `name` came from sanitize_download_name().
[[nodiscard]] std::string numbered_download_name(std::string_view name, int attempt);

}  // namespace quorlane::shell
