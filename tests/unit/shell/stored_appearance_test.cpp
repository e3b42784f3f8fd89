// The script that hands the program's stored theme, palette and language to the page before its
// own scripts: only values the page would take from its settings call are written, and stored
// text reaches the script as string literals, never as code.
#include "shell/stored_appearance.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorlane::shell {
namespace {

TEST(StoredAppearanceTest, WritesWhatThePageWouldTakeFromItsSettings) {
  struct Case {
    StoredAppearance stored;
    std::string writes;  // the script's setItem calls, in order
  };
  const Case cases[] = {
      {{"dark", "nord", "vi"},
       R"(s.setItem("quorlane_theme","dark");s.setItem("quorlane_palette","nord");)"
       R"(s.setItem("quorlane_language","vi");)"},
      // Another letter case is no theme; an empty palette and an unknown language are kept.
      {{"Dark", "", "fr"}, ""},
      {{"system", "ocean", "en"},
       R"(s.setItem("quorlane_theme","system");s.setItem("quorlane_palette","ocean");)"
       R"(s.setItem("quorlane_language","en");)"},
      // Stored text stays inside its string literal.
      {{"light", "x\");alert(1);//\\\n</script>", "en"},
       R"(s.setItem("quorlane_theme","light");)"
       R"(s.setItem("quorlane_palette","x\");alert(1);//\\\n</script>");)"
       R"(s.setItem("quorlane_language","en");)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.palette);
    EXPECT_EQ(stored_appearance_script(c.stored),
              "try{var s=window.localStorage;" + c.writes + "}catch(e){}");
  }
}

}  // namespace
}  // namespace quorlane::shell
