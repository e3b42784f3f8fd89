/*
 * Each test inserts rows through the StoredRowsTest fixture, runs one or two of the data-fix
 * functions on the connection and checks, by row id, which rows were renamed, recategorised,
 * shortened or deleted. The cases sit on either side of each rule: a process name that matches and
 * one that does not, a span just inside and just past its allowance, a browser row and a
 * non-browser row of the same length.
 */
#include "db/schema/data_fixes.hpp"

#include "stored_rows_fixture.hpp"

namespace quorlane::db {
namespace {

using testing::row;
using testing::Stored;
using testing::TestRow;
using testing::timed;

using DataFixesTest = testing::StoredRowsTest;

TEST_F(DataFixesTest, VodoRowsAreRenamedThenFiledUnderCoreWork) {
  const auto ids = insert({
      row("Kiro.exe", "Kiro", "main.rs", "Other"),
      row("kirocrew.exe", "kirocrew", "board", "Other"),
      row("kiro-setup.exe", "Setup", "Installing", "Other"),
      row("chrome", "Google Chrome", "Vodo", "Research & Reading", "vodo.dev"),
      row("explorer.exe", "Explorer", "System tray overflow window.", "Other"),
  });
  // Kiro.exe becomes Vodo filed under AI & LLMs, kirocrew becomes RezuVida, and the setup row
  // keeps its name.
  fix_vodo_names(*store_.db().conn);
  EXPECT_EQ(stored(ids[0])->app_name, "Vodo");
  EXPECT_EQ(category_of(ids[0]), "AI & LLMs");
  EXPECT_EQ(stored(ids[1])->app_name, "RezuVida");
  EXPECT_EQ(stored(ids[2])->app_name, "Setup");

  // Run after the rename, this moves both renamed rows and the browser row on vodo.dev to Core
  // Work, deletes the tray-overflow row and leaves the setup row under Other.
  fix_vodo_category_and_tray_rows(*store_.db().conn);
  EXPECT_EQ(category_of(ids[0]), "Core Work");
  EXPECT_EQ(category_of(ids[1]), "Core Work");
  EXPECT_EQ(category_of(ids[2]), "Other");
  EXPECT_EQ(category_of(ids[3]), "Core Work");
  EXPECT_FALSE(stored(ids[4]));
}

TEST_F(DataFixesTest, RowsAreShortenedOnlyWhenTheirSpanOutgrowsTheirSeconds) {
  const auto ids = insert({timed(0, 100'000, 50, "A"), timed(0, 55'000, 50, "A"),
                           timed(0, 55'999, 50, "A"), timed(0, 100'000, 0, "A")});
  fix_stretched_rows(*store_.db().conn);
  // A span more than 5 whole seconds above duration_seconds is cut to start plus those seconds, so
  // 100 s against 50 s ends at 50'000.
  EXPECT_EQ(stored(ids[0])->end_time, 50'000);
  EXPECT_EQ(stored(ids[1])->end_time, 55'000);  // exactly 5 s more
  EXPECT_EQ(stored(ids[2])->end_time, 55'999);  // still 5 whole seconds more
  // A row of zero seconds keeps its span.
  EXPECT_EQ(stored(ids[3])->end_time, 100'000);
}

TEST_F(DataFixesTest, LongBrowserRowsOnTwoPagesAreCutToThirtySeconds) {
  // Builds a row starting at 5 s whose span matches its seconds, on the Zalo title unless the
  // caller changes it.
  auto zalo = [](std::int64_t seconds, bool idle, std::string app) {
    TestRow r = timed(5'000, 5'000 + seconds * 1000, seconds, std::move(app), std::nullopt, idle);
    r.window_title = "Zalo - messages";
    return r;
  };
  TestRow links = zalo(4000, false, "Microsoft Edge");
  links.window_title = "Links Collections";
  const auto ids =
      insert({zalo(3600, false, "Google Chrome"), zalo(3600, true, "Google Chrome"),
              zalo(1800, false, "Google Chrome"), zalo(3600, false, "Terminal"), links});
  fix_long_browser_rows(*store_.db().conn);
  EXPECT_EQ(stored(ids[0])->duration_seconds, 30);
  // Cut to 30 s from its 5'000 start; the idle row, the 1800 s row and the Terminal row keep their
  // length.
  EXPECT_EQ(stored(ids[0])->end_time, 35'000);
  EXPECT_EQ(stored(ids[1])->duration_seconds, 3600);
  EXPECT_EQ(stored(ids[2])->duration_seconds, 1800);
  EXPECT_EQ(stored(ids[3])->duration_seconds, 3600);
  EXPECT_EQ(stored(ids[4])->duration_seconds, 30);
}

TEST_F(DataFixesTest, DesktopRowsGoAndPlaceholderRowsBecomeTheirBrowser) {
  const auto ids = insert({
      row("nemo-desktop", "Files", "Desktop", "Other"),
      row("Nautilus", "Files", "Desktop", "Other"),
      row("nautilus", "Files", "Documents", "Other"),
      row("conky", "conky", "  ", "Other"),
      row("unknown", "unknown", "", "Other"),
      row("unknown", "unknown", "Pull requests - GitHub - Google Chrome", "Other"),
      row("bwrap", "bwrap", "A note", "Other"),
      row("gnome-terminal-server (deleted)", "gnome-terminal-server", "bash", "Other"),
      row("xreader", "xreader", "paper.pdf", "Other"),
      row("firefox", "Mozilla Firefox", "tìm trên Google", "Other", "tìm trên google"),
  });
  fix_desktop_rows(*store_.db().conn);
  EXPECT_FALSE(stored(ids[0]));
  EXPECT_FALSE(stored(ids[1]));
  EXPECT_TRUE(stored(ids[2]));
  // A title of only spaces is treated like the unknown row's empty title, and both rows go.
  EXPECT_FALSE(stored(ids[3]));
  EXPECT_FALSE(stored(ids[4]));
  const Stored browser = *stored(ids[5]);
  EXPECT_EQ(browser.process_name, "google-chrome");
  EXPECT_EQ(browser.app_name, "Google Chrome");
  // An unknown row whose title names a browser takes that browser's process and app name and the
  // site from its title.
  EXPECT_EQ(browser.site_domain, "github.com");
  EXPECT_EQ(stored(ids[6])->app_name, "bwrap");  // no browser in its title
  EXPECT_EQ(stored(ids[7])->process_name, "gnome-terminal-server");
  EXPECT_EQ(stored(ids[7])->app_name, "Terminal");
  EXPECT_EQ(category_of(ids[7]), "Core Work");
  EXPECT_EQ(stored(ids[8])->app_name, "Document Viewer");
  // The free-text site_domain of the search-title row becomes google.com, and the row is filed
  // under Research & Reading.
  EXPECT_EQ(stored(ids[9])->site_domain, "google.com");
  EXPECT_EQ(category_of(ids[9]), "Research & Reading");
}

}  // namespace
}  // namespace quorlane::db
