#pragma once
// The page's stored theme, palette and language as the program's settings hold them, and the
// script that hands them to the page before any of its own scripts run: the page paints its first
// frame in them instead of waiting for its settings call.
// Thread: any; pure.
#include <string>

namespace quorlane::shell {

struct StoredAppearance {
  std::string theme = "system";
  std::string palette = "default";
  std::string language = "en";
};

// A script for the start of the page's document that writes the stored values into the page's
// local storage, where the page's first-paint script and its theme code read them, as the page
// itself does once its settings call answers: a theme other than "system", "light" or "dark",
// an empty palette and a language other than "en" or "vi" are left as the page has them. When
// all three are ones the first-paint script takes as they stand, the script also puts them on the
// root element itself, and the first-paint script leaves them there.
[[nodiscard]] std::string stored_appearance_script(const StoredAppearance& stored);

}  // namespace quorlane::shell
