#pragma once
// The page's background colour for a theme and palette, the same colours as the page's
// stylesheet: the window paints it before the page's first frame, so opening shows no white or
// black flash.
// Thread: any; pure.
#include <cstdint>
#include <string_view>

namespace quorlane::shell {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// `theme` "light" or "dark" picks that shade; any other value (the "system" theme) follows
// `system_dark`. An unknown palette has the default palette's colours.
[[nodiscard]] Rgb page_background(std::string_view theme, std::string_view palette,
                                  bool system_dark);

// The page's body text for the same shade (slate 900 in the light one, slate 100 in the dark
// one), for what the window writes on that background itself.
[[nodiscard]] Rgb page_text(std::string_view theme, bool system_dark);

}  // namespace quorlane::shell
