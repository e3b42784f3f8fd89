#pragma once
// What the window says when its web view stopped for good (its web process kept ending), in the
// stored language of the page: that the view stopped, and how to start the program again.
// Thread: any; pure.
#include <string_view>

namespace quorlane::shell {

// Vietnamese for "vi", English for any other language.
[[nodiscard]] std::string_view view_stopped_message(std::string_view language);

}  // namespace quorlane::shell
