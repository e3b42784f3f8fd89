#pragma once
// Turns a browser window's title into a site and an activity category: the browser's own title
// ending is stripped, internal pages and local files are recognised, then an ordered list of 111
// keyword rules names the service, and as a last resort the end of the title is taken as the site.
// Thread: any; pure functions over immutable tables built on first use. Locks: none of ours (the
// first call builds the tables under the runtime's static-initialisation guard).
#include <optional>
#include <string>
#include <string_view>

namespace quorlane::tracker::parser {

struct SiteClassification {
  std::optional<std::string> site_domain;  // a site text of site_texts.hpp, a label, or none
  std::string_view category;               // one of categories.hpp, never "Other"
};

// Classifies a browser window title. Never fails; a title that names nothing known gives the text
// after its last separator (see extract_site_from_title) or no site, with "Research & Reading".
[[nodiscard]] SiteClassification classify_site_from_title(std::string_view title);

// The site name at the end of a title: for the separators " - ", " | ", " — ", " – ", " · ", " • "
// in turn, the trimmed text after the separator's last occurrence, lower-cased when it looks like a
// domain (a full stop, no space, 4 to 60 bytes), else as it stands when it is a short label (1 to
// 24 bytes, not starting with "http", not only numeric characters). None when no separator gives
// one.
[[nodiscard]] std::optional<std::string> extract_site_from_title(std::string_view title);

}  // namespace quorlane::tracker::parser
