#pragma once
// Names and categorises programs that are not browsers: a fixed table of known executables, and for
// unknown ones the program's own name (first character upper-cased) with a category guessed from
// keywords in the window title. Thread: any; pure functions over immutable tables built on first
// use. Locks: none of ours.
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorlane::tracker::parser {

struct AppClassification {
  std::string app_name;       // never empty
  std::string_view category;  // one of categories.hpp
};

// A known program: its display name and category (both views of constants).
struct KnownApp {
  std::string_view app_name;
  std::string_view category;
};

// The table of known programs, keyed by normalised process name (lower case, no ".exe").
[[nodiscard]] const std::unordered_map<std::string_view, KnownApp>& known_apps();

// Classifies a program by its process name (normalised here) and window title. A known process
// gets its table entry whatever the title; an empty name is "Unknown App"; any other name is shown
// with its first character upper-cased (full Unicode mapping). Those two take their category from
// the title keywords, "Other" when none matches.
[[nodiscard]] AppClassification classify_app(std::string_view process_name,
                                             std::string_view window_title);

}  // namespace quorlane::tracker::parser
