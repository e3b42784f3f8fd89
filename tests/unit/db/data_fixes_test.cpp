#include "db/data_fixes.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

using testing::TestRow;

TestRow row(std::string process, std::string app, std::string title, std::string category,
            std::optional<std::string> site = std::nullopt) {
  TestRow r;
  r.start_time = 1'000'000;
  r.end_time = 1'060'000;
  r.duration_seconds = 60;
  r.process_name = std::move(process);
  r.app_name = std::move(app);
  r.window_title = std::move(title);
  r.category = std::move(category);
  r.site_domain = std::move(site);
  return r;
}

TestRow timed(std::int64_t start, std::int64_t end, std::int64_t seconds, std::string app,
              std::optional<std::string> site = std::nullopt, bool idle = false) {
  TestRow r;
  r.start_time = start;
  r.end_time = end;
  r.duration_seconds = seconds;
  r.app_name = std::move(app);
  r.site_domain = std::move(site);
  r.is_idle = idle;
  return r;
}

// What a fix may change of a row.
struct Stored {
  std::int64_t start_time, end_time, duration_seconds;
  std::string process_name, app_name, category;
  std::optional<std::string> site_domain;
  bool operator==(const Stored&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stored& s) {
  return out << "{" << s.start_time << ", " << s.end_time << ", " << s.duration_seconds << ", "
             << s.process_name << ", " << s.app_name << ", " << s.category << ", "
             << s.site_domain.value_or("(none)") << "}";
}

class DataFixesTest : public ::testing::Test {
 protected:
  // Inserts the rows and returns their ids in order.
  std::vector<std::int64_t> insert(const std::vector<TestRow>& rows) {
    auto conn = store_.db().conn->lock();
    std::vector<std::int64_t> ids;
    for (const TestRow& r : rows) ids.push_back(testing::insert_row(*conn, r));
    return ids;
  }

  // The row with this id, none when it was deleted.
  std::optional<Stored> stored(std::int64_t id) {
    auto conn = store_.db().conn->lock();
    auto stmt = conn->prepare(
        "SELECT start_time, end_time, duration_seconds, process_name, app_name, category, "
        "site_domain FROM activity_intervals WHERE id = ?1");
    stmt->bind(1, id);
    auto more = stmt->step();
    if (!more || !*more) return std::nullopt;
    return Stored{stmt->column_int64(0),        stmt->column_int64(1), stmt->column_int64(2),
                  stmt->column_text(3),         stmt->column_text(4),  stmt->column_text(5),
                  stmt->column_optional_text(6)};
  }

  std::optional<std::string> category_of(std::int64_t id) {
    auto s = stored(id);
    return s ? std::optional<std::string>(s->category) : std::nullopt;
  }

  testing::TestDatabase store_;
};

TEST_F(DataFixesTest, VodoRowsAreRenamedThenFiledUnderCoreWork) {
  const auto ids = insert({
      row("Kiro.exe", "Kiro", "main.rs", "Other"),
      row("kirocrew.exe", "kirocrew", "board", "Other"),
      row("kiro-setup.exe", "Setup", "Installing", "Other"),
      row("chrome", "Google Chrome", "Vodo", "Research & Reading", "vodo.dev"),
      row("explorer.exe", "Explorer", "System tray overflow window.", "Other"),
  });
  fix_vodo_names(*store_.db().conn);
  EXPECT_EQ(stored(ids[0])->app_name, "Vodo");
  EXPECT_EQ(category_of(ids[0]), "AI & LLMs");
  EXPECT_EQ(stored(ids[1])->app_name, "RezuVida");
  EXPECT_EQ(stored(ids[2])->app_name, "Setup");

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
  EXPECT_EQ(stored(ids[0])->end_time, 50'000);
  EXPECT_EQ(stored(ids[1])->end_time, 55'000);  // exactly 5 s more
  EXPECT_EQ(stored(ids[2])->end_time, 55'999);  // still 5 whole seconds more
  EXPECT_EQ(stored(ids[3])->end_time, 100'000);
}

TEST_F(DataFixesTest, LongBrowserRowsOnTwoPagesAreCutToThirtySeconds) {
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
  EXPECT_FALSE(stored(ids[3]));
  EXPECT_FALSE(stored(ids[4]));
  const Stored browser = *stored(ids[5]);
  EXPECT_EQ(browser.process_name, "google-chrome");
  EXPECT_EQ(browser.app_name, "Google Chrome");
  EXPECT_EQ(browser.site_domain, "github.com");
  EXPECT_EQ(stored(ids[6])->app_name, "bwrap");  // no browser in its title
  EXPECT_EQ(stored(ids[7])->process_name, "gnome-terminal-server");
  EXPECT_EQ(stored(ids[7])->app_name, "Terminal");
  EXPECT_EQ(category_of(ids[7]), "Core Work");
  EXPECT_EQ(stored(ids[8])->app_name, "Document Viewer");
  EXPECT_EQ(stored(ids[9])->site_domain, "google.com");
  EXPECT_EQ(category_of(ids[9]), "Research & Reading");
}

TEST_F(DataFixesTest, CategoryScriptAppliesItsStatementsInOrder) {
  TestRow long_idle = timed(1'000'000, 2'200'000, 1200, "Away / Idle", std::nullopt, true);
  TestRow short_idle = timed(9'000'000, 10'199'000, 1199, "Away / Idle", std::nullopt, true);
  const auto ids = insert({
      row("code", "VS Code", "main.cpp", "Development"),
      row("chrome.exe", "Google Chrome", "Play", "Other", "www.roblox.com"),
      row("chrome.exe", "Google Chrome", "Docs", "Browser / Web"),
      long_idle,
      short_idle,
      row("chrome.exe", "Google Chrome", "Grok - zhihu", "Research & Reading"),
      row("chrome.exe", "Google Chrome", "Grok", "Research & Reading"),
      row("chrome.exe", "Google Chrome", "ai studio - Google Search", "Research & Reading"),
      row("chrome.exe", "Google Chrome", "Riot Games", "Research & Reading"),
      row("podman", "podman", "containers", "Other"),
      row("mstsc.exe", "Remote Desktop", "server", "Core Work"),
      row("chrome.exe", "Google Chrome", "Shop", "Research & Reading", "eu.battle.net"),
  });
  fix_categories_and_merge_rows(*store_.db().conn);
  EXPECT_EQ(category_of(ids[0]), "Core Work");
  EXPECT_EQ(category_of(ids[1]), "Gaming");  // 'Research & Reading' first, then 'Gaming'
  EXPECT_EQ(category_of(ids[2]), "Research & Reading");  // 'Other' first, then the browser rule
  EXPECT_FALSE(stored(ids[3]));
  EXPECT_TRUE(stored(ids[4]));
  EXPECT_EQ(stored(ids[5])->site_domain, std::nullopt);
  EXPECT_EQ(stored(ids[6])->site_domain, "grok.com");
  EXPECT_EQ(category_of(ids[6]), "AI & LLMs");
  EXPECT_EQ(stored(ids[7])->site_domain, std::nullopt);
  EXPECT_EQ(stored(ids[8])->site_domain, "riotgames.com");
  EXPECT_EQ(category_of(ids[8]), "Gaming");
  EXPECT_EQ(stored(ids[9])->app_name, "Podman Desktop");
  EXPECT_EQ(category_of(ids[10]), "Other");
  EXPECT_EQ(category_of(ids[11]), "Gaming");
}

TEST_F(DataFixesTest, MergePassJoinsRunsOfOneActivityIntoTheirFirstRow) {
  struct Case {
    const char* what;
    std::vector<TestRow> rows;
    std::vector<std::optional<Stored>> after;  // per row, none when deleted
  };
  auto s = [](std::int64_t start, std::int64_t end, std::int64_t seconds, std::string app,
              std::optional<std::string> site = std::nullopt) {
    return std::optional<Stored>(
        Stored{start, end, seconds, "editor", std::move(app), "Core Work", std::move(site)});
  };
  const std::vector<Case> cases = {
      {"5 s apart join",
       {timed(0, 10'000, 10, "A"), timed(15'000, 21'000, 6, "A")},
       {s(0, 21'000, 16, "A"), std::nullopt}},
      {"5.001 s apart stay",
       {timed(0, 10'000, 10, "A"), timed(15'001, 21'000, 6, "A")},
       {s(0, 10'000, 10, "A"), s(15'001, 21'000, 6, "A")}},
      {"browser sites differing in case stay apart",
       {timed(0, 10'000, 10, "Google Chrome", "GitHub.com"),
        timed(10'000, 20'000, 10, "Google Chrome", "github.com")},
       {s(0, 10'000, 10, "Google Chrome", "GitHub.com"),
        s(10'000, 20'000, 10, "Google Chrome", "github.com")}},
      {"browser rows without site join",
       {timed(0, 10'000, 10, "Google Chrome"), timed(10'000, 20'000, 10, "Google Chrome")},
       {s(0, 20'000, 20, "Google Chrome"), std::nullopt}},
      {"sites of other apps are not compared",
       {timed(0, 10'000, 10, "A", "x.org"), timed(10'000, 20'000, 10, "A", "y.org")},
       {s(0, 20'000, 20, "A", "x.org"), std::nullopt}},
      {"an idle row keeps its neighbours apart",
       {timed(0, 10'000, 10, "A"), timed(10'000, 12'000, 2, "A", std::nullopt, true),
        timed(12'000, 20'000, 8, "A")},
       {s(0, 10'000, 10, "A"), s(10'000, 12'000, 2, "A"), s(12'000, 20'000, 8, "A")}},
      {"a row inside an earlier one still joins and adds its seconds",
       {timed(0, 60'000, 60, "A"), timed(56'000, 58'000, 2, "A"), timed(62'000, 70'000, 8, "A")},
       {s(0, 70'000, 70, "A"), std::nullopt, std::nullopt}},
      {"a row starting more than 5 s before the run's end stays",
       {timed(0, 60'000, 60, "A"), timed(54'999, 58'000, 3, "A")},
       {s(0, 60'000, 60, "A"), s(54'999, 58'000, 3, "A")}},
      {"app names compare byte for byte",
       {timed(0, 10'000, 10, "A"), timed(10'000, 20'000, 10, "a")},
       {s(0, 10'000, 10, "A"), s(10'000, 20'000, 10, "a")}},
  };
  for (const Case& c : cases) {
    store_.exec("DELETE FROM activity_intervals");
    const auto ids = insert(c.rows);
    fix_categories_and_merge_rows(*store_.db().conn);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(stored(ids[i]), c.after[i]) << c.what << ", row " << i;
    }
  }
}

}  // namespace
}  // namespace quorlane::db
