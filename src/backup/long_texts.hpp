#pragma once
// The one rule for texts longer than the backup reader keeps whole (kMaxTextBytes), which an
// import of an earlier version stored: the export writes them, and the import (a restore too)
// reads them, cut on a character boundary to the tracker's own title bound, so that every backup
// the program writes reads back, in earlier builds too, and no file is refused for holding one.
// Thread: any; no shared state.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/intervals/activity_interval.hpp"
#include "tracker/window_probe.hpp"

namespace quorlane::backup {

// How long a cut text is, in UTF-16 code units.
inline constexpr std::size_t kCutTextUnits = tracker::kMaxTitleUnits;

// `head`, the start of a text too long to keep whole (at least kCutTextUnits long), as the rule
// cuts it. REQUIRES: `head` is well-formed UTF-8.
[[nodiscard]] std::string cut_long_text(std::string_view head);

// How many texts of `interval` are longer than kMaxTextBytes.
[[nodiscard]] std::uint64_t long_texts_in(const db::ActivityInterval& interval);

// Cuts every text of `interval` longer than kMaxTextBytes.
void cut_long_texts(db::ActivityInterval& interval);

// Tells the user, on standard error, that `what` ("the export", "the import") cut `count` texts;
// nothing when it cut none.
void report_cut_texts(std::string_view what, std::uint64_t count);

}  // namespace quorlane::backup
