#pragma once
// What the window says when its web view stopped for good (its web process kept ending), in the
// stored language of the page: that the view stopped, and how to start the program again. The way
// it names works on any desktop: the button under the message quits (closing the window only
// hides it, and a desktop without a tray shows no tray menu), then the applications menu starts
// the program again.
// Thread: any; pure.
#include <string_view>

namespace quorlane::shell {

// Vietnamese for "vi", English for any other language.
[[nodiscard]] std::string_view view_stopped_message(std::string_view language);

// The text of the button under the message that quits the program; the same languages.
[[nodiscard]] std::string_view view_stopped_quit_label(std::string_view language);

}  // namespace quorlane::shell
