#include "shell/stored_appearance.hpp"

#include <algorithm>
#include <string_view>

#include "common/json_writer.hpp"

namespace quorlane::shell {

namespace {

void append_write(std::string& script, std::string_view key, std::string_view value) {
  script += "s.setItem(";
  json::append_string(script, key);
  script += ',';
  json::append_string(script, value);
  script += ");";
}

bool is_theme(std::string_view theme) {
  return theme == "system" || theme == "light" || theme == "dark";
}

bool is_language(std::string_view language) { return language == "en" || language == "vi"; }

// A palette the page's first-paint script would put on the root as it stands.
bool is_palette_name(std::string_view palette) {
  return !palette.empty() &&
         std::ranges::all_of(palette, [](char c) { return c >= 'a' && c <= 'z'; });
}

// Puts the stored values on the root element as the page's first-paint script does, which then
// leaves them: the first paint no longer hangs on local storage, which WebKit may undo after a
// write its storage process could not keep (another process holding the store's file).
void append_root(std::string& script, const StoredAppearance& stored) {
  script += "(function(r){var d=";
  script += stored.theme == "system" ? "window.matchMedia('(prefers-color-scheme: dark)').matches"
                                     : (stored.theme == "dark" ? "true" : "false");
  script += ";r.classList.toggle('dark',d);r.style.colorScheme=d?'dark':'light';";
  script += "r.setAttribute('data-palette',";
  json::append_string(script, stored.palette);
  script += ");r.lang=";
  json::append_string(script, stored.language);
  script += ";})(document.documentElement);";
}

}  // namespace

std::string stored_appearance_script(const StoredAppearance& stored) {
  // Local storage may refuse (a full or broken store): the page then starts as it would anyway.
  std::string script = "try{var s=window.localStorage;";
  if (is_theme(stored.theme)) append_write(script, "quorlane_theme", stored.theme);
  if (!stored.palette.empty()) append_write(script, "quorlane_palette", stored.palette);
  if (is_language(stored.language)) append_write(script, "quorlane_language", stored.language);
  script += "}catch(e){}";
  if (is_theme(stored.theme) && is_palette_name(stored.palette) && is_language(stored.language)) {
    append_root(script, stored);
  }
  return script;
}

}  // namespace quorlane::shell
