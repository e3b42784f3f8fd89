/*
 * Tests of fix_categories_and_merge_rows on rows stored through the StoredRowsTest fixture. The
 * first test stores a mixed batch once and checks each row's category, site domain, app name or
 * removal after one pass. The second runs a table of cases, each on an emptied table, to show
 * which rows of one activity get folded into their first row. The third adds a trigger that aborts
 * every delete and checks that both rows come back untouched. insert returns ids in the order the
 * rows were given, and the expectations index into them by that order.
 */
#include "db/schema/category_fix.hpp"

#include "stored_rows_fixture.hpp"

namespace quorlane::db {
namespace {

using testing::row;
using testing::Stored;
using testing::TestRow;
using testing::timed;

using CategoryFixTest = testing::StoredRowsTest;

TEST_F(CategoryFixTest, CategoryScriptAppliesItsStatementsInOrder) {
  // The two idle rows are 1200 and 1199 seconds long, one second apart. The checks on ids[3] and
  // ids[4] show the pass deletes the first and keeps the second.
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
  // Rows 5 and 6 differ only in their title. The bare title is given a domain and a category, but
  // the longer title that starts with it gets no domain.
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

TEST_F(CategoryFixTest, MergePassJoinsRunsOfOneActivityIntoTheirFirstRow) {
  struct Case {
    const char* what;
    std::vector<TestRow> rows;
    std::vector<std::optional<Stored>> after;  // per row, none when deleted
  };
  // Builds the expected stored row. The process name and category are fixed at the values the
  // timed rows are expected to keep.
  auto s = [](std::int64_t start, std::int64_t end, std::int64_t seconds, std::string app,
              std::optional<std::string> site = std::nullopt) {
    return std::optional<Stored>(
        Stored{start, end, seconds, "editor", std::move(app), "Core Work", std::move(site)});
  };
  // The cases pin the join limit at a gap of at most 5 s. For example, a first row ending at
  // 10,000 ms joins a row starting at 15,000 but not one starting at 15,001. A joined row sums the
  // seconds of its rows rather than taking its span: 10 + 6 gives 16 over a 21,000 ms span, and 60
  // + 2 + 8 gives 70.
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
  // Each case starts on an empty table, so its ids and the after list line up one to one.
  for (const Case& c : cases) {
    store_.exec("DELETE FROM activity_intervals");
    const auto ids = insert(c.rows);
    fix_categories_and_merge_rows(*store_.db().conn);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // An empty optional in after means the row must be gone.
      EXPECT_EQ(stored(ids[i]), c.after[i]) << c.what << ", row " << i;
    }
  }
}

// When the absorbed rows could not be deleted, the first row used to keep the run's summed
// seconds beside them, counting those seconds twice. The pass now changes all or nothing.
TEST_F(CategoryFixTest, MergePassThatCannotDeleteChangesNothing) {
  const auto ids = insert({timed(0, 10'000, 10, "A"), timed(12'000, 20'000, 8, "A")});
  // Every delete now fails, so the pass cannot remove the row it would absorb.
  store_.exec(
      "CREATE TRIGGER keep BEFORE DELETE ON activity_intervals BEGIN "
      "SELECT RAISE(ABORT, 'kept'); END");
  fix_categories_and_merge_rows(*store_.db().conn);
  // The first row keeps 10 seconds, not the 18 that a half-done join would give it.
  EXPECT_EQ(stored(ids[0]), (Stored{0, 10'000, 10, "editor", "A", "Core Work", std::nullopt}));
  EXPECT_EQ(stored(ids[1]), (Stored{12'000, 20'000, 8, "editor", "A", "Core Work", std::nullopt}));
}

}  // namespace
}  // namespace quorlane::db
