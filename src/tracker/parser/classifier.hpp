#pragma once
// The one entry that turns a raw observation (process name and window title) into what is stored:
// the application's display name, its activity category and, for browsers, the site. Browser
// windows go to the site rules, every other window to the application rules. Thread: any; pure.
// Locks: none of ours.
#include <optional>
#include <string>
#include <string_view>

namespace quorlane::tracker::parser {

struct Classification {
  std::string app_name;                    // never empty
  std::string category;                    // one of categories.hpp
  std::optional<std::string> site_domain;  // none for programs that are not browsers

  bool operator==(const Classification&) const = default;
};

// Classifies a sample. A browser process (after normalisation) gets its display name and the site
// rules' answer for the trimmed title. A placeholder process ("", "bwrap", "unknown", "flatpak",
// "kthreadd", "xdg-dbus-proxy": the name says nothing about the window) whose title carries a
// browser ending is treated as that browser. Everything else goes to classify_app with no site.
[[nodiscard]] Classification classify_activity(std::string_view process_name,
                                               std::string_view window_title);

}  // namespace quorlane::tracker::parser
