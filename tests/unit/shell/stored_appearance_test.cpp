// The script that hands the program's stored theme, palette and language to the page before its
// own scripts: only values the page would take from its settings call are written, and stored
// text reaches the script as string literals, never as code.
#include "shell/stored_appearance.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorlane::shell {
namespace {

// The values also go onto the root element, where the page's first-paint script leaves them, when
// all three are what that script would put there itself.
TEST(StoredAppearanceTest, WritesWhatThePageWouldTakeFromItsSettings) {
  struct Case {
    StoredAppearance stored;
    std::string writes;  // the script's setItem calls, in order
    std::string root;    // the script after them, which sets the root element
  };
  const Case cases[] = {
      {{"dark", "nord", "vi"},
       R"(s.setItem("quorlane_theme","dark");s.setItem("quorlane_palette","nord");)"
       R"(s.setItem("quorlane_language","vi");)",
       "(function(r){var d=true;r.classList.toggle('dark',d);r.style.colorScheme=d?'dark':'light';"
       R"(r.setAttribute('data-palette',"nord");r.lang="vi";})(document.documentElement);)"},
      // Another letter case is no theme; an empty palette and an unknown language are kept.
      {{"Dark", "", "fr"}, "", ""},
      {{"system", "ocean", "en"},
       R"(s.setItem("quorlane_theme","system");s.setItem("quorlane_palette","ocean");)"
       R"(s.setItem("quorlane_language","en");)",
       "(function(r){var d=window.matchMedia('(prefers-color-scheme: dark)').matches;"
       "r.classList.toggle('dark',d);r.style.colorScheme=d?'dark':'light';"
       R"(r.setAttribute('data-palette',"ocean");r.lang="en";})(document.documentElement);)"},
      {{"light", "gruvbox", "en"},
       R"(s.setItem("quorlane_theme","light");s.setItem("quorlane_palette","gruvbox");)"
       R"(s.setItem("quorlane_language","en");)",
       "(function(r){var d=false;r.classList.toggle('dark',d);r.style.colorScheme=d?'dark':'light';"
       R"(r.setAttribute('data-palette',"gruvbox");r.lang="en";})(document.documentElement);)"},
      // Stored text stays inside its string literal, and a palette the page would not take as it
      // stands is left off the root.
      {{"light", "x\");alert(1);//\\\n</script>", "en"},
       R"(s.setItem("quorlane_theme","light");)"
       R"(s.setItem("quorlane_palette","x\");alert(1);//\\\n</script>");)"
       R"(s.setItem("quorlane_language","en");)",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.palette);
    EXPECT_EQ(stored_appearance_script(c.stored),
              "try{var s=window.localStorage;" + c.writes + "}catch(e){}" + c.root);
  }
}

}  // namespace
}  // namespace quorlane::shell
