#pragma once
// The passive-activity test: does the window in front show a video or a call? Such a window
// keeps an idle user's activity recorded and keeps the idle poll from starting an idle period.
// Thread: any; pure. Locks: none.
#include <string_view>

namespace quorlane::tracker {

// True for a media or meeting program, a browser showing a streaming or meeting site (or, full
// screen, a page about a video or film), and a window whose title names a call; never for a
// lock-screen program. `process_name` is raw (normalised here), `window_title` as read.
[[nodiscard]] bool is_passive_activity(std::string_view process_name, std::string_view window_title,
                                       bool fullscreen);

}  // namespace quorlane::tracker
