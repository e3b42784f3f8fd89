/*
 * Turns a process name and window title into the stored classification. The name is normalised and
 * the title trimmed once; a browser process, or a placeholder process whose title shows a browser,
 * goes to the site rules and gets a site, and everything else goes to classify_app with none.
 */
#include "tracker/parser/classifier.hpp"

#include <algorithm>
#include <array>

#include "common/text.hpp"
#include "tracker/parser/app_rules.hpp"
#include "tracker/parser/process_names.hpp"
#include "tracker/parser/site_rules.hpp"

namespace quorlane::tracker::parser {
namespace {

// Normalised names of processes that own windows of other programs or whose name was unreadable.
constexpr std::array<std::string_view, 6> kPlaceholderProcesses{
    "", "bwrap", "unknown", "flatpak", "kthreadd", "xdg-dbus-proxy"};

// Linear search of six entries; the empty string is listed, so an empty normalised name also
// counts as a placeholder.
bool is_placeholder(std::string_view normalised) {
  return std::find(kPlaceholderProcesses.begin(), kPlaceholderProcesses.end(), normalised) !=
         kPlaceholderProcesses.end();
}

// The site's category view is copied into an owned string, since Classification keeps its own
// text.
Classification browser_classification(std::string app_name, std::string_view title) {
  SiteClassification site = classify_site_from_title(title);
  return {std::move(app_name), std::string(site.category), std::move(site.site_domain)};
}

}  // namespace

Classification classify_activity(std::string_view process_name, std::string_view window_title) {
  const std::string process = normalize_process_name(process_name);
  const std::string_view title = text::trim(window_title);
  if (is_browser_process(process)) {
    return browser_classification(browser_display_name(process), title);
  }
  if (is_placeholder(process)) {
    // With no browser found in the title, the placeholder falls through to classify_app, where an
    // empty name becomes "Unknown App".
    if (const auto browser = detect_browser_from_title(title)) {
      return browser_classification(browser_display_name(*browser), title);
    }
  }
  // classify_app normalises again, so 'foo.exe.exe' is shown as "Foo".
  AppClassification app = classify_app(process, title);
  return {std::move(app.app_name), std::string(app.category), std::nullopt};
}

}  // namespace quorlane::tracker::parser
