#include "db/daily/cached_day_triggers.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/daily/daily_cache.hpp"
#include "db/intervals/interval_merge.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

// 2026-03-12 12:00:00 UTC; the days before it start at these instants.
constexpr std::int64_t kNow = 1773316800000;
constexpr std::int64_t kMar9 = 1773014400000;
constexpr std::int64_t kMar10 = kMar9 + 86'400'000;
constexpr std::int64_t kMar11 = kMar10 + 86'400'000;
constexpr std::int64_t kHour = 3'600'000;

class CachedDayTriggersTest : public ::testing::Test {
 protected:
  std::int64_t insert(std::int64_t start, std::int64_t end, const std::string& app = "Editor") {
    testing::TestRow row = testing::span_row(start, (end - start) / 1000, app, "Core Work");
    row.process_name = app + "-bin";
    row.device_name = "pc";
    return testing::insert_row(*store_.db().conn->lock(), row);
  }

  // Caches the three days with marker figures that no recount gives.
  void cache_markers() {
    store_.exec(
        "INSERT INTO daily_summary_cache (date_str, start_ms, end_ms, active_seconds, "
        "idle_seconds, top_app, categories_json, longest_core_streak_seconds, day_type, "
        "focus_score) VALUES ('2026-03-09', 0, 0, 7, 0, 'marker', '{}', 0, 'Other', 0),"
        "('2026-03-10', 0, 0, 7, 0, 'marker', '{}', 0, 'Other', 0),"
        "('2026-03-11', 0, 0, 7, 0, 'marker', '{}', 0, 'Other', 0);"
        "INSERT INTO daily_app_cache VALUES ('2026-03-10', 'marker', 'Other', 7, 1)");
  }

  std::set<std::string> cached_days() {
    return store_.query_texts(
        "SELECT date_str FROM daily_summary_cache UNION SELECT date_str FROM daily_app_cache");
  }

  // The cached active seconds of a day, and the same counted from the rows (see the day rules:
  // a clipped row counts its clipped span in whole seconds).
  std::int64_t cached_seconds(const std::string& date) {
    return store_.query_int(
        "SELECT COALESCE(SUM(active_seconds), 0) FROM daily_summary_cache "
        "WHERE date_str = '" +
        date + "'");
  }
  std::int64_t recount(std::int64_t lo) {
    const std::string l = std::to_string(lo);
    const std::string h = std::to_string(lo + 86'400'000 - 1);
    return store_.query_int(
        "SELECT COALESCE(SUM(CASE WHEN start_time >= " + l + " AND end_time <= " + h +
        " THEN duration_seconds ELSE (MIN(end_time, " + h + ") - MAX(start_time, " + l +
        ")) / 1000 END), 0) FROM activity_intervals WHERE end_time > " + l + " AND start_time < " +
        h);
  }

  testing::ScopedTimeZone tz_{"UTC"};
  testing::TestDatabase store_{kNow};
};

// A row written or changed takes with it every cached day from its start to its last instant,
// before and after the change; it used to take only its start day, so the next day kept figures
// counted before the row reached into it.
TEST_F(CachedDayTriggersTest, WritesClearEveryCachedDayTheRowCovers) {
  struct Case {
    const char* name;
    std::int64_t start, end;          // a row stored before the markers, when end > start
    std::int64_t new_start, new_end;  // the row written (or the stored row changed to)
    std::set<std::string> left;       // the cached days still there
  };
  const std::set<std::string> all = {"2026-03-09", "2026-03-10", "2026-03-11"};
  const Case cases[] = {
      {"insert within a day",
       0,
       0,
       kMar9 + 10 * kHour,
       kMar9 + 11 * kHour,
       {"2026-03-10", "2026-03-11"}},
      {"insert past midnight", 0, 0, kMar9 + 23 * kHour, kMar10 + kHour, {"2026-03-11"}},
      {"insert ending at midnight", 0, 0, kMar9 + 23 * kHour, kMar10, {"2026-03-10", "2026-03-11"}},
      {"insert over three days", 0, 0, kMar9 + 23 * kHour, kMar11 + kHour, {}},
      {"extend past two midnights",
       kMar9 + 23 * kHour,
       kMar9 + 23 * kHour + 60'000,
       kMar9 + 23 * kHour,
       kMar11 + 1'800'000,
       {}},
      {"shorten back before midnight",
       kMar10 + 23 * kHour,
       kMar11 + kHour,
       kMar10 + 23 * kHour,
       kMar10 + 23 * kHour + 60'000,
       {"2026-03-09"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_.exec(
        "DELETE FROM activity_intervals; DELETE FROM daily_summary_cache;"
        "DELETE FROM daily_app_cache");
    const std::int64_t id = c.end > c.start ? insert(c.start, c.end) : 0;
    cache_markers();
    ASSERT_EQ(cached_days(), all);
    if (id == 0) {
      insert(c.new_start, c.new_end);
    } else {
      store_.exec("UPDATE activity_intervals SET start_time = " + std::to_string(c.new_start) +
                  ", end_time = " + std::to_string(c.new_end) +
                  ", duration_seconds = " + std::to_string((c.new_end - c.new_start) / 1000) +
                  " WHERE id = " + std::to_string(id));
    }
    EXPECT_EQ(cached_days(), c.left);
  }
}

// An import that adds or extends a row past midnight rebuilds the day after as well, and so does
// its undo when it does not end well.
TEST_F(CachedDayTriggersTest, ImportsAndTheirUndoRebuildEveryDayTheyReach) {
  insert(kMar9 + 23 * kHour, kMar9 + 23 * kHour + 600'000);  // 23:00-23:10
  insert(kMar10 + 10 * kHour, kMar10 + 10 * kHour + 600'000, "Browser");
  ASSERT_TRUE(fill_missing_daily_caches(*store_.db().conn, store_.clock()));
  ASSERT_EQ(cached_seconds("2026-03-10"), 600);

  const ActivityInterval extended =
      testing::record("Editor", kMar9 + 23 * kHour, kMar10 + kHour, 7200);
  const ActivityInterval added =
      testing::record("Notes", kMar10 + 20 * kHour, kMar11 + kHour, 18000);
  for (const bool ends_well : {false, true}) {
    SCOPED_TRACE(ends_well ? "kept" : "undone");
    {
      IntervalMerge merge(*store_.db().conn, store_.clock(), 1);
      ASSERT_TRUE(merge.add(extended));
      ASSERT_TRUE(merge.add(added));
      ASSERT_TRUE(
          merge.add(testing::record("Later", kMar11 + 5 * kHour, kMar11 + 6 * kHour, 3600)));
      // Reports meanwhile build the days with the merge's rows in them.
      ASSERT_TRUE(fill_missing_daily_caches(*store_.db().conn, store_.clock()));
      if (ends_well) {
        ASSERT_TRUE(merge.finish());
      }
    }
    ASSERT_TRUE(fill_missing_daily_caches(*store_.db().conn, store_.clock()));
    for (const auto& [date, lo] : {std::pair{"2026-03-09", kMar9}, std::pair{"2026-03-10", kMar10},
                                   std::pair{"2026-03-11", kMar11}}) {
      EXPECT_EQ(cached_seconds(date), recount(lo)) << date;
    }
  }
  // The day's window ends at 23:59:59.999, which leaves the evening row 14,399 whole seconds.
  EXPECT_EQ(cached_seconds("2026-03-10"), 600 + 3600 + 14399);
}

}  // namespace
}  // namespace quorlane::db
