/*
 * Runs each named history on a fresh test database and checks that
 * reports::query_available_devices returns exactly what the grouped scan in kFullScan returns over
 * activity_intervals. A history is a closure over the store: it adds rows directly through add,
 * imports them through IntervalMerge from intervals built by from, or renames, deletes, clears,
 * drops triggers from another connection and reopens. After every history, device_list_kept must
 * report the list as kept. The second test drops the delete trigger so the kept list falls behind
 * the rows, and expects device_list_kept to say so while the query still matches the scan.
 */
#include "db/intervals/device_list.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/intervals/interval_merge.hpp"
#include "db/intervals/recorded_data.hpp"
#include "reports/devices.hpp"
#include "support/interval_rows.hpp"
#include "support/test_database.hpp"

// The kept device list must answer exactly what the grouped scan over every row answers: the
// same devices, counts, last activity and order, whatever the history went through.
namespace quorlane::db {
namespace {

using testing::TestDatabase;
using testing::TestRow;

// Rows with a null or empty device_name are left out, and a null platform reads as 'windows'. One
// entry is made per name and platform pair, and the entry with the newest end time comes first.
constexpr std::string_view kFullScan =
    "SELECT COALESCE(device_name, 'Unknown'), COALESCE(os_platform, 'windows'), COUNT(*), "
    "MAX(end_time) FROM activity_intervals WHERE device_name IS NOT NULL AND device_name != '' "
    "GROUP BY device_name, os_platform ORDER BY MAX(end_time) DESC";

// Columns go into DeviceInfo in order: name, platform, count, last end. A failed prepare records a
// test failure and returns an empty list.
std::vector<reports::DeviceInfo> full_scan(TestDatabase& store) {
  auto conn = store.db().conn->lock();
  auto stmt = conn->prepare(kFullScan);
  EXPECT_TRUE(stmt.has_value());
  std::vector<reports::DeviceInfo> out;
  if (!stmt) return out;
  for (auto row = stmt->step(); row && *row; row = stmt->step()) {
    out.push_back({std::string(stmt->column_text(0)), std::string(stmt->column_text(1)),
                   stmt->column_int64(2), stmt->column_int64(3)});
  }
  return out;
}

// The duration is whole seconds, so a 0 to 9'000 span gives 9. end_time is set afterwards so the
// row ends exactly at end_ms whatever span_row derived.
void add(TestDatabase& store, const std::string& device, std::int64_t start_ms, std::int64_t end_ms,
         const std::string& platform = "linux") {
  TestRow row = testing::span_row(start_ms, (end_ms - start_ms) / 1000, "Editor", "Core Work");
  row.end_time = end_ms;
  row.device_name = device;
  row.os_platform = platform;
  testing::insert_row(*store.db().conn->lock(), row);
}

// Imported intervals always carry the 'windows' platform, unlike add's default of 'linux'.
ActivityInterval from(const std::string& device, std::int64_t start_ms, std::int64_t end_ms) {
  ActivityInterval interval =
      testing::record("Browser", start_ms, end_ms, (end_ms - start_ms) / 1000);
  interval.device_name = device;
  interval.os_platform = "windows";
  return interval;
}

// steps runs once against its own new TestDatabase.
struct History {
  std::string name;
  std::function<void(TestDatabase&)> steps;
};

// Static, so the closures are built once and shared by every run of the test.
const std::vector<History>& histories() {
  static const std::vector<History> cases = {
      {"one device, its last row shortened and then deleted",
       [](TestDatabase& s) {
         // Row i ends at i*60'000 + 30'000, so the last row (i = 19) ends at 1'170'000. The update
         // moves that end to 1'140'500 and the delete removes it, leaving 19 rows whose newest end
         // is 1'110'000.
         for (std::int64_t i = 0; i < 20; ++i) add(s, "pc", i * 60'000, i * 60'000 + 30'000);
         // A back-dated close ends the row the checkpoint wrote earlier.
         s.exec("UPDATE activity_intervals SET end_time = 1140500 WHERE end_time = 1170000");
         s.exec("DELETE FROM activity_intervals WHERE end_time = 1140500");
       }},
      {"many devices and platforms, ties on the last activity",
       [](TestDatabase& s) {
         add(s, "beta", 0, 9'000);
         add(s, "alpha", 0, 9'000);
         add(s, "alpha", 0, 9'000, "windows");
         add(s, "gamma", 0, 4'000);
         // An empty name is stored but never listed, even though this row has the latest end.
         add(s, "", 0, 99'000);
         add(s, "gamma", 5'000, 7'000, "macos");
         // With beta gone, alpha's linux and windows rows remain, and both end at 9'000.
         s.exec("DELETE FROM activity_intervals WHERE device_name = 'beta'");
       }},
      {"a device renamed, wholly and in part",
       [](TestDatabase& s) {
         for (std::int64_t i = 0; i < 6; ++i) add(s, "old", i * 1000, i * 1000 + 500);
         add(s, "other", 0, 2'000);
         // Ends of 3500, 4500 and 5500 (i = 3 to 5) become 'new'. The next update folds i = 0 to 2
         // into 'other' beside its own row. The last update splits 'new' across two platforms.
         s.exec("UPDATE activity_intervals SET device_name = 'new' WHERE end_time >= 3500");
         s.exec("UPDATE activity_intervals SET device_name = 'other' WHERE device_name = 'old'");
         s.exec("UPDATE activity_intervals SET os_platform = 'windows' WHERE end_time = 5500");
       }},
      {"imported from another machine, and an import undone",
       [](TestDatabase& s) {
         add(s, "pc", 50'000, 60'000);
         {
           // The inner scope destroys this merge before the second one starts. The third argument
           // is 3.
           IntervalMerge merge(*s.db().conn, s.clock(), 3);
           for (std::int64_t i = 0; i < 7; ++i) {
             ASSERT_TRUE(merge.add(from("laptop", i * 1000, i * 1000 + 900)).has_value());
           }
           ASSERT_TRUE(merge.add(from("pc", 1000, 70'000)).has_value());
           ASSERT_TRUE(merge.finish().has_value());
         }
         IntervalMerge undone(*s.db().conn, s.clock(), 2);
         for (std::int64_t i = 0; i < 5; ++i) {
           ASSERT_TRUE(undone.add(from("tablet", i * 1000, 80'000 + i)).has_value());
         }
         // The abandoned import's tablet rows count only if they are still in the table
         // afterwards, since the scan reads the table as abandon leaves it.
         undone.abandon();
       }},
      {"cleared, then recording again",
       [](TestDatabase& s) {
         add(s, "pc", 0, 5'000);
         add(s, "laptop", 0, 6'000, "windows");
         // After the clear, the list must reflect only the pc row added next.
         ASSERT_TRUE(clear_recorded_data(s.db()).has_value());
         add(s, "pc", 10'000, 12'000);
       }},
      {"rows written while another program had dropped a trigger, counted at the next open",
       [](TestDatabase& s) {
         add(s, "pc", 0, 5'000);
         // The rows written here reach the table through another connection with the insert
         // trigger gone, so they bypass the kept counts. Per the history's name, they are counted
         // at the reopen that follows.
         s.exec_elsewhere(
             "DROP TRIGGER device_counts_insert;"
             "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, "
             "device_name, process_name, app_name, window_title, category) VALUES "
             "(0, 8000, 8, 'desk', 'p', 'a', 't', 'c'), (0, 3000, 3, 'pc', 'p', 'a', 't', 'c')");
         s.reopen();
         add(s, "desk", 9'000, 9'500);
       }},
      {"an interval twice in one import, the second copy ending later",
       [](TestDatabase& s) {
         add(s, "laptop", 0, 1'000, "windows");
         // Both intervals start at 5'000, and the second copy ends later.
         IntervalMerge merge(*s.db().conn, s.clock());
         ASSERT_TRUE(merge.add(from("laptop", 5'000, 6'000)).has_value());
         ASSERT_TRUE(merge.add(from("laptop", 5'000, 9'000)).has_value());
         ASSERT_TRUE(merge.finish().has_value());
       }},
  };
  return cases;
}

TEST(DeviceListTest, AnswersAsTheFullScanAfterEveryHistory) {
  for (const History& history : histories()) {
    SCOPED_TRACE(history.name);
    TestDatabase store;
    history.steps(store);
    // This confirms the kept list is the one query_available_devices reads, and not a fallback.
    EXPECT_TRUE(device_list_kept(*store.db().conn->lock()));
    const auto kept = reports::query_available_devices(store.db());
    ASSERT_TRUE(kept.has_value()) << kept.error();
    const auto expected = full_scan(store);
    // A non-empty scan keeps the equality below from passing on two empty lists.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(*kept, expected);
  }
}

TEST(DeviceListTest, UnfilledListIsNotReadInPlaceOfTheRows) {
  TestDatabase store;
  add(store, "pc", 0, 5'000);
  // Without the delete trigger, the delete below leaves pc counted in the kept list although its
  // only row is gone, so only laptop is really present.
  store.exec("DROP TRIGGER device_counts_delete");
  store.exec("DELETE FROM activity_intervals");
  add(store, "laptop", 0, 5'000);
  // The stale list must be reported as not kept, and the query must still match the scan.
  EXPECT_FALSE(device_list_kept(*store.db().conn->lock()));
  const auto devices = reports::query_available_devices(store.db());
  ASSERT_TRUE(devices.has_value());
  EXPECT_EQ(*devices, full_scan(store));
}

}  // namespace
}  // namespace quorlane::db
