/*
 * Applies one cutting rule to an interval's texts: `each_text` visits eight fixed string fields
 * plus `site_domain` when it holds a value, and the counting and cutting functions build on it and
 * on `cut_long_text`.
 */
#include "backup/long_texts.hpp"

#include <iostream>

#include "backup/backup_limits.hpp"
#include "common/text.hpp"

namespace quorlane::backup {
namespace {

// Calls `visit` on each text of `interval` (a const one or not).
template <typename Interval, typename Visit>
void each_text(Interval& interval, Visit visit) {
  for (auto* text :
       {&interval.os_platform, &interval.device_name, &interval.process_name, &interval.app_name,
        &interval.window_title, &interval.category, &interval.window_state, &interval.end_reason}) {
    visit(*text);
  }
  if (interval.site_domain) visit(*interval.site_domain);
}

}  // namespace

std::string cut_long_text(std::string_view head) {
  return text::cut_to_utf16_units(head, kCutTextUnits);
}

std::uint64_t long_texts_in(const db::ActivityInterval& interval) {
  std::uint64_t count = 0;
  // Each comparison adds 1 for a text over kMaxTextBytes bytes; a text of exactly that length is
  // not counted.
  each_text(interval, [&](const std::string& text) { count += text.size() > kMaxTextBytes; });
  return count;
}

void cut_long_texts(db::ActivityInterval& interval) {
  each_text(interval, [](std::string& text) {
    // Only texts over the bound are replaced by their cut form.
    if (text.size() > kMaxTextBytes) text = cut_long_text(text);
  });
}

void report_cut_texts(std::string_view what, std::uint64_t count) {
  if (count == 0) return;
  std::cerr << "Backup: " << what << " cut " << count << " text(s) longer than " << kMaxTextBytes
            << " bytes to " << kCutTextUnits << " UTF-16 units\n";
}

}  // namespace quorlane::backup
