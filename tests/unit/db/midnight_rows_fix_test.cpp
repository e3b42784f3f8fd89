#include "db/daily/midnight_rows_fix.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "db/daily/cache_warmup.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/settings/settings.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

// 2026-03-12 12:00:00 UTC; March 9 starts at kMar9.
constexpr std::int64_t kNow = 1773316800000;
constexpr std::int64_t kMar9 = 1773014400000;
constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kHour = 3'600'000;

class MidnightRowsFixTest : public ::testing::Test {
 protected:
  std::set<std::string> cached_days() {
    return store_.query_texts("SELECT date_str FROM daily_summary_cache");
  }

  std::int64_t cached_seconds(const std::string& date) {
    return store_.query_int(
        "SELECT COALESCE(SUM(active_seconds), 0) FROM daily_summary_cache WHERE date_str = '" +
        date + "'");
  }

  testing::ScopedTimeZone tz_{"UTC"};
  testing::TestDatabase store_{kNow};
};

// An earlier build cleared only the start day of a row that grew past midnight: the day after kept
// the figures it was built with. The first start of this build clears the days such rows reach
// (and only those), once, and the warm-up builds them again from the rows.
TEST_F(MidnightRowsFixTest, CachesLeftByAnEarlierBuildAreBuiltAgainOnce) {
  auto insert = [&](std::int64_t start, std::int64_t seconds, const char* app) {
    testing::insert_row(*store_.db().conn->lock(), testing::span_row(start, seconds, app, "Other"));
  };
  insert(kMar9 + 23 * kHour, 600, "Editor");           // March 9, 23:00-23:10, grown below
  insert(kMar9 + kDay + 10 * kHour, 600, "Browser");   // March 10
  insert(kMar9 + 2 * kDay + 10 * kHour, 600, "Chat");  // March 11
  ASSERT_TRUE(fill_missing_daily_caches(*store_.db().conn, store_.clock()));
  // The evening row grows to 01:00 on March 10, written the way an earlier build left the caches:
  // its start day cleared, the day after kept.
  store_.exec(
      "DROP TRIGGER temp.quorlane_cached_day_update;"
      "UPDATE activity_intervals SET end_time = end_time + 6600000, duration_seconds = 7200 "
      "WHERE app_name = 'Editor'; DELETE FROM daily_summary_cache WHERE date_str = '2026-03-09'");
  store_.reopen();
  ASSERT_EQ(cached_seconds("2026-03-10"), 600);

  int pauses = 0;
  ASSERT_TRUE(clear_days_of_midnight_rows(*store_.db().conn, 1, [&] { ++pauses; }));
  EXPECT_EQ(cached_days(), std::set<std::string>{"2026-03-11"});
  EXPECT_GE(pauses, 3);
  EXPECT_EQ(get_setting(*store_.db().conn, kMidnightRowsCheckedKey, ""), "1");

  WarmupPace pace;
  warm_caches(store_.db(), pace);
  EXPECT_EQ(cached_seconds("2026-03-09"), 3599);
  EXPECT_EQ(cached_seconds("2026-03-10"), 3600 + 600);
  EXPECT_EQ(cached_seconds("2026-03-11"), 600);

  // Once checked, a store is not walked again.
  store_.exec_elsewhere("UPDATE daily_summary_cache SET active_seconds = 7");
  store_.reopen();
  ASSERT_TRUE(clear_days_of_midnight_rows(*store_.db().conn, 1, [] {}));
  EXPECT_EQ(cached_seconds("2026-03-10"), 7);
}

}  // namespace
}  // namespace quorlane::db
