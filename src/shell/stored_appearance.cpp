#include "shell/stored_appearance.hpp"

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

}  // namespace

std::string stored_appearance_script(const StoredAppearance& stored) {
  // Local storage may refuse (a full or broken store): the page then starts as it would anyway.
  std::string script = "try{var s=window.localStorage;";
  if (stored.theme == "system" || stored.theme == "light" || stored.theme == "dark") {
    append_write(script, "quorlane_theme", stored.theme);
  }
  if (!stored.palette.empty()) append_write(script, "quorlane_palette", stored.palette);
  if (stored.language == "en" || stored.language == "vi") {
    append_write(script, "quorlane_language", stored.language);
  }
  script += "}catch(e){}";
  return script;
}

}  // namespace quorlane::shell
