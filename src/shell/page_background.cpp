/*
 * Maps a theme and palette to fixed background and text colours. is_dark settles the shade, then
 * page_background looks up the palette in a table kept in step with the page's stylesheet.
 */
#include "shell/page_background.hpp"

#include <array>

namespace quorlane::shell {

namespace {

struct PaletteBackground {
  std::string_view id;
  Rgb light;
  Rgb dark;
};

// Kept equal to the --theme-bg values of the page's stylesheet.
constexpr std::array<PaletteBackground, 12> kBackgrounds{{
    {"default", {0xf8, 0xfa, 0xfc}, {0x0b, 0x0f, 0x19}},
    {"ocean", {0xf0, 0xf7, 0xff}, {0x06, 0x13, 0x25}},
    {"forest", {0xf0, 0xfd, 0xf4}, {0x04, 0x16, 0x11}},
    {"sunset", {0xff, 0xf1, 0xf2}, {0x1c, 0x07, 0x12}},
    {"amber", {0xff, 0xfb, 0xeb}, {0x17, 0x11, 0x05}},
    {"cyberpunk", {0xfa, 0xf5, 0xff}, {0x13, 0x07, 0x24}},
    {"nord", {0xf4, 0xf6, 0xf9}, {0x1a, 0x1e, 0x28}},
    {"dracula", {0xf7, 0xf4, 0xfa}, {0x1e, 0x1f, 0x29}},
    {"catppuccin", {0xef, 0xf1, 0xf5}, {0x18, 0x18, 0x25}},
    {"tokyonight", {0xf5, 0xf6, 0xf9}, {0x13, 0x14, 0x1f}},
    {"rosepine", {0xfa, 0xf4, 0xed}, {0x14, 0x12, 0x1e}},
    {"gruvbox", {0xfb, 0xf1, 0xc7}, {0x1d, 0x20, 0x21}},
}};

// "dark" and "light" override the system: theme "system" with system_dark true is dark, while
// "light" with system_dark true stays light.
bool is_dark(std::string_view theme, bool system_dark) {
  return theme == "dark" || (theme != "light" && system_dark);
}

}  // namespace

Rgb page_background(std::string_view theme, std::string_view palette, bool system_dark) {
  const bool dark = is_dark(theme, system_dark);
  // Starts at the first entry, "default", so an unknown palette falls back to it. The ids are
  // distinct, so at most one entry matches; for example, "nord" in dark gives 1a1e28.
  const PaletteBackground* chosen = kBackgrounds.data();
  for (const auto& entry : kBackgrounds) {
    if (entry.id == palette) chosen = &entry;
  }
  return dark ? chosen->dark : chosen->light;
}

Rgb page_text(std::string_view theme, bool system_dark) {
  // One pair for every palette.
  return is_dark(theme, system_dark) ? Rgb{0xf1, 0xf5, 0xf9} : Rgb{0x0f, 0x17, 0x2a};
}

}  // namespace quorlane::shell
