/*
 * Tests website_stats under the long-range and dashboard limits, and category_stats. It checks
 * order, the 60 s floor of the range lists, the Other Websites bucket and percentages to one
 * decimal.
 */
#include "reports/report_lists.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.hpp"

namespace quorlane::reports {
namespace {

// `n` sites named a.com, b.com, ... of `seconds`, `seconds` + 1, ... seconds.
SecondsMap sites(int n, std::int64_t seconds) {
  SecondsMap map;
  for (int i = 0; i < n; ++i)
    map[std::string(1, static_cast<char>('a' + i)) + ".com"] = seconds + i;
  return map;
}

TEST(ReportListsTest, WebsiteListsOfTheLongRangeReports) {
  SecondsMap twelve_and_three_short = sites(12, 60);
  twelve_and_three_short.merge(SecondsMap{{"x.com", 10}, {"y.com", 20}, {"z.com", 59}});
  const auto list = website_stats(twelve_and_three_short, kRangeWebsites);
  ASSERT_EQ(list.size(), 11u);
  EXPECT_EQ(list.front().domain, "l.com");  // 71 s, the largest
  EXPECT_EQ(list[9].domain, "c.com");       // the tenth; a.com and b.com are dropped
  // Other Websites holds 89 s, the three sites under 60 s (10 + 20 + 59), and takes nothing from
  // a.com or b.com; 89 of 875 s is 10.2%.
  EXPECT_EQ(list.back(), (WebsiteStat{"Other Websites", 89, 10.2}));  // of 875 s in all

  // No site reaches 60 s, so the list is empty even though a stored Other Websites entry has 500
  // s.
  EXPECT_TRUE(
      website_stats(SecondsMap{{"x.com", 59}, {"Other Websites", 500}}, kRangeWebsites).empty());
  EXPECT_EQ(website_stats(SecondsMap{{"x.com", 60}, {"Other Websites", 20}}, kRangeWebsites),
            (std::vector<WebsiteStat>{{"x.com", 60, 75.0}, {"Other Websites", 20, 25.0}}));
}

TEST(ReportListsTest, WebsiteListOfTheDashboard) {
  // On the dashboard, Browser Navigation is folded into Other Websites, and sites under 60 s are
  // kept, as x.com with 5 s.
  EXPECT_EQ(website_stats(SecondsMap{{"Browser Navigation", 100}}, kDashboardWebsites),
            (std::vector<WebsiteStat>{{"Other Websites", 100, 100.0}}));
  EXPECT_EQ(website_stats(SecondsMap{{"x.com", 5}, {"Other Websites", 5}}, kDashboardWebsites),
            (std::vector<WebsiteStat>{{"x.com", 5, 50.0}, {"Other Websites", 5, 50.0}}));
  EXPECT_TRUE(website_stats({}, kDashboardWebsites).empty());
}

TEST(ReportListsTest, CategoriesEndWithIdleWhateverItsSize) {
  // Percentages are over active plus idle, 900 + 1000 = 1900 s: 600/1900 = 31.6 and 1000/1900 =
  // 52.6. Idle comes last although it is the largest.
  EXPECT_EQ(category_stats(SecondsMap{{"Gaming", 300}, {"Core Work", 600}}, 900, 1000),
            (std::vector<CategoryStat>{{"Core Work", 600, 31.6, "#1d4ed8"},
                                       {"Gaming", 300, 15.8, "#f43f5e"},
                                       {"Idle", 1000, 52.6, "#9ca3af"}}));
  EXPECT_EQ(category_stats({}, 0, 0), std::vector<CategoryStat>{});
}

}  // namespace
}  // namespace quorlane::reports
