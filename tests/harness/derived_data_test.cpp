// End-to-end tests of the tables kept beside the rows, through quorlane-harness: whatever the
// order of the requests and whoever writes the file, the reports answer as a recount of the rows
// by the program's own counting rules does.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "derived_data.hpp"

namespace quorlane::harness {
namespace {

// Two answers by the ids they came back with, in whichever order the tasks finished.
std::map<int, json> answers_of(HarnessProcess& harness, int count) {
  std::map<int, json> answers;
  for (int i = 0; i < count; ++i) {
    const json frame = json::parse(harness.next_line());
    answers[frame.at("id").get<int>()] = frame;
  }
  return answers;
}

// The same backup sent twice in one write: the second import waited for the first and found
// every interval stored, so no day counts an interval twice (before, both inserted copies of
// the intervals they shared and a day counted more seconds than it holds).
TEST(DerivedDataTest, TwoImportsAtOnceStoreEachIntervalOnce) {
  testing::TempDir dir;
  HarnessProcess harness(dir.path(), {"--stdio"}, kNovember18 + 3 * kDay);
  constexpr int kIntervals = 6000;  // a few batches, over five days
  const std::string args = import_args(kNovember18, kIntervals);
  const int first = harness.send_only("import_backup_data", args);
  const int second = harness.send_only("import_backup_data", args);
  auto answers = answers_of(harness, 2);
  const json a = answers[first].value("ok", json());
  const json b = answers[second].value("ok", json());
  EXPECT_EQ(a.value("imported_count", 0) + b.value("imported_count", 0), kIntervals)
      << answers[first] << answers[second];
  EXPECT_EQ(a.value("skipped_duplicates", 0) + b.value("skipped_duplicates", 0), kIntervals);
  EXPECT_EQ(stored_rows(dir.path()).size(), static_cast<std::size_t>(kIntervals));
  for (std::int64_t day = kNovember18; day < kNovember18 + 3 * kDay; day += kDay) {
    SCOPED_TRACE(db::local_date_text(day));
    const std::int64_t recount = recount_active(dir.path(), day, day + kDay - 1);
    EXPECT_LE(recount, 86'400);
    EXPECT_EQ(report_active(harness, day), recount);
    EXPECT_EQ(dashboard_active(harness, day), recount);
  }
}

// An import, then a clear sent right behind it: the clear ends the import whether or not its
// task had begun, and nothing of it stays; an import sent after the clear runs as usual (before,
// the import read the clears when its task began, after the clear, and kept every row).
TEST(DerivedDataTest, AClearBehindAnImportEndsIt) {
  testing::TempDir dir;
  HarnessProcess harness(dir.path(), {"--stdio"}, kNovember18 + 3 * kDay);
  constexpr int kIntervals = 3000;
  const std::string args = import_args(kNovember18, kIntervals);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int import = harness.send_only("import_backup_data", args);
    const int clear = harness.send_only("clear_all_data");
    auto answers = answers_of(harness, 2);
    EXPECT_TRUE(answers[clear].contains("ok")) << answers[clear];
    EXPECT_EQ(answers[import].value("err", ""),
              "Dữ liệu đã bị xóa trong lúc đang nhập bản sao lưu, nên việc nhập đã dừng lại");
    EXPECT_TRUE(stored_rows(dir.path()).empty());
    EXPECT_EQ(report_active(harness, kNovember18), 0);
  }
  const json after = ok_of(harness.answer("import_backup_data", args));
  EXPECT_EQ(after.value("imported_count", 0), kIntervals);
  EXPECT_EQ(report_active(harness, kNovember18),
            recount_active(dir.path(), kNovember18, kNovember18 + kDay - 1));
}

// The tracker's open interval, checkpointed at 600 s, is extended to 900 s by an import of the
// same interval: at 1200 s the dashboard and the report count 1200 s, not the stored 900 s and
// again the live part from 600 s on.
TEST(DerivedDataTest, AnImportExtendingTheOpenRowCountsEachSecondOnce) {
  testing::TempDir dir;
  const std::int64_t day = kNovember18;
  const std::int64_t start = day + 9 * kHour;
  HarnessProcess harness(dir.path(), {"--stdio"}, start);
  const json sample = {{"type", "Sample"},           {"process_name", "code"},
                       {"window_title", "main.cpp"}, {"window_state", "normal"},
                       {"timestamp_ms", start},      {"monitor_count", 1}};
  EXPECT_EQ(harness.answer("harness_event", sample.dump()), R"({"ok":null})");
  const auto set_now = [&](std::int64_t at) {
    EXPECT_EQ(harness.answer("harness_set_now", json{{"nowMs", at}}.dump()), R"({"ok":null})");
  };
  set_now(start + 600 * kSecond);
  EXPECT_EQ(harness.answer("harness_checkpoint"), R"({"ok":null})");
  const auto rows = stored_rows(dir.path());
  ASSERT_EQ(rows.size(), 1U);
  ASSERT_EQ(rows[0].seconds, 600);
  const json file = json::array({interval(start, 900, rows[0].device, rows[0].process)});
  const json imported =
      ok_of(harness.answer("import_backup_data", json{{"jsonContent", file.dump()}}.dump()));
  EXPECT_EQ(imported.value("imported_count", 0), 1);
  set_now(start + 1200 * kSecond);
  EXPECT_EQ(dashboard_active(harness, day), 1200);
  EXPECT_EQ(report_active(harness, day), 1200);
  set_now(start + 1500 * kSecond);
  EXPECT_EQ(dashboard_active(harness, day), 1500);
}

// Between two runs another program writes the closed data folder as the sqlite3 shell would:
// a row of a cached day lengthened, a row inserted, a row deleted, an old row lengthened to three
// days, a row replaced by REPLACE INTO. The next start's reports and device list answer as the
// rows do (before, the cached day, the row-span mark and the device list kept what they held).
TEST(DerivedDataTest, AnotherProgramsWritesBetweenRunsAreCountedAtTheNextStart) {
  testing::TempDir dir;
  const std::int64_t day = kNovember18;
  const std::int64_t now = day + 10 * kDay;
  std::vector<std::int64_t> days;
  for (std::int64_t d = day - 3 * kDay; d < day + 3 * kDay; d += kDay) days.push_back(d);
  {
    HarnessProcess harness(dir.path(), {"--stdio"}, now);
    json file = json::array();
    for (int i = 0; i < 3; ++i) {
      file.push_back(interval(day + (9 + i) * kHour, 600, i == 1 ? "pc" : "dev-B"));
    }
    file.push_back(interval(day - 3 * kDay + kHour, 600, "pc"));
    ASSERT_EQ(ok_of(harness.answer("import_backup_data", json{{"jsonContent", file.dump()}}.dump()))
                  .value("imported_count", 0),
              4);
    for (const std::int64_t d : days) {
      EXPECT_EQ(report_active(harness, d), recount_active(dir.path(), d, d + kDay - 1));
    }
    EXPECT_EQ(harness.answer("harness_exit"), R"({"ok":null})");
    EXPECT_EQ(harness.wait_exit(), 0);
  }
  const auto before = stored_rows(dir.path());
  ASSERT_EQ(before.size(), 4U);
  write_elsewhere(
      dir.path(),
      "UPDATE activity_intervals SET end_time = start_time + 2400000, duration_seconds = 2400 "
      "WHERE id = " +
          std::to_string(before[0].id) +
          ";"
          "DELETE FROM activity_intervals WHERE id = " +
          std::to_string(before[1].id) +
          ";"
          "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, device_name, "
          "process_name, app_name, window_title, category) VALUES (" +
          std::to_string(day + 15 * kHour) + ", " + std::to_string(day + 15 * kHour + 1'800'000) +
          ", 1800, 'pc', 'code', 'Editor', 't', 'Core Work');"
          "UPDATE activity_intervals SET end_time = start_time + 3 * 86400000, "
          "duration_seconds = 3 * 86400 WHERE id = " +
          std::to_string(before[3].id) + ";" +
          "REPLACE INTO activity_intervals (id, start_time, end_time, duration_seconds, "
          "device_name, process_name, app_name, window_title, category) VALUES (" +
          std::to_string(before[2].id) + ", " + std::to_string(day + 20 * kHour) + ", " +
          std::to_string(day + 20 * kHour + 60'000) +
          ", 60, 'pc', 'code', 'Editor', 't', 'Core Work');");
  HarnessProcess harness(dir.path(), {"--stdio"}, now);
  for (const std::int64_t d : days) {
    SCOPED_TRACE(db::local_date_text(d));
    const std::int64_t recount = recount_active(dir.path(), d, d + kDay - 1);
    EXPECT_EQ(report_active(harness, d), recount);
    EXPECT_EQ(dashboard_active(harness, d), recount);
  }
  EXPECT_EQ(recount_active(dir.path(), day - 2 * kDay, day - kDay - 1), 86'399);
  EXPECT_EQ(listed_devices(harness), recount_devices(dir.path()));
  expect_as_fresh_rebuild(harness, dir.path(), days, now);
}

}  // namespace
}  // namespace quorlane::harness
