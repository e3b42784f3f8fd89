// Damaged and full storage. Writes that failed (a full disk) used to vanish: every event was
// handled, nothing was stored and nobody was told; reports over damaged pages answered empty
// lists as if there were no activity. Now a failed write is logged beside the database and
// recording resumes once space returns; a report whose reads fail answers the failure.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_fixture.hpp"
#include "common/app_handle_cell.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/recording/tracker_event_consumer.hpp"
#include "db/recording/write_failure_log.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

constexpr std::int64_t kMinute = 60'000;

// The lines of a write-failure log, each without its leading time stamp.
std::vector<std::string> log_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    const auto space = line.find(' ');
    lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return lines;
}

class DamagedStoreTest : public CommandFixture {
 protected:
  void sample(const char* process, std::int64_t at) {
    db::handle_tracker_event(db(), tracker::Sample{process, "title", "normal", at, 1}, no_page_);
  }
  std::filesystem::path write_log() const {
    return store_.path().parent_path() / db::kWriteFailureLogName;
  }
  // Lets the file grow no further, then fills its free space with rows of shrinking size, so
  // that the next row of any size fails as on a full disk.
  void fill_disk() {
    auto conn = db().conn->lock();
    ASSERT_TRUE(conn->exec_batch("PRAGMA max_page_count = 1"));  // clamps to the current size
    for (const std::size_t size : {4000, 1000, 200, 50, 1}) {
      testing::TestRow row = testing::span_row(1, 1, "Filler", "Other");
      row.window_title = std::string(size, 'x');
      for (;;) {
        auto statement = conn->prepare(
            "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, app_name, "
            "window_title, category, process_name) VALUES (1, 2, 1, 'Filler', ?1, 'Other', 'f')");
        ASSERT_TRUE(statement);
        statement->bind(1, row.window_title);
        if (!statement->run()) break;
      }
    }
  }
  void free_disk() { store_.exec("PRAGMA max_page_count = 1073741823"); }
  std::int64_t recorded_rows() {
    return store_.query_int("SELECT COUNT(*) FROM activity_intervals WHERE app_name <> 'Filler'");
  }

  AppHandleCell no_page_;
};

TEST_F(DamagedStoreTest, FailedWritesAreLoggedOnceWithACountAndRecordingResumes) {
  sample("code", kNow);
  fill_disk();
  // Each switch closes the previous interval, whose row cannot be written.
  sample("firefox", kNow + kMinute);
  sample("code", kNow + 2 * kMinute);
  sample("firefox", kNow + 3 * kMinute);
  EXPECT_EQ(db().write_failures->failing_writes(), 3u);
  EXPECT_EQ(log_lines(write_log()),
            std::vector<std::string>{"could not store activity: database or disk is full"});

  free_disk();
  sample("code", kNow + 4 * kMinute);
  EXPECT_EQ(log_lines(write_log()),
            (std::vector<std::string>{
                "could not store activity: database or disk is full",
                "recording resumed after 3 failed writes: database or disk is full"}));
  EXPECT_EQ(recorded_rows(), 1);
  EXPECT_EQ(db().write_failures->failing_writes(), 0u);
}

TEST_F(DamagedStoreTest, ACheckpointThatCannotWriteIsLoggedAndRetried) {
  sample("code", kNow);
  fill_disk();
  store_.clock().set(kNow + kMinute);
  db::checkpoint_pass(db());
  EXPECT_EQ(db().write_failures->failing_writes(), 1u);
  free_disk();
  store_.clock().set(kNow + 2 * kMinute);
  db::checkpoint_pass(db());
  EXPECT_EQ(db().write_failures->failing_writes(), 0u);
  EXPECT_EQ(store_.query_int("SELECT duration_seconds FROM activity_intervals WHERE app_name <> "
                             "'Filler'"),
            120);
}

// Damages the first page of the interval table in the file, then opens the file again.
void damage_interval_table(testing::TestDatabase& store, AppState& state) {
  store.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  const std::int64_t root =
      store.query_int("SELECT rootpage FROM sqlite_master WHERE name = 'activity_intervals'");
  const std::int64_t page_size = store.query_int("PRAGMA page_size");
  state.db = db::Database{};
  {
    std::fstream file(store.path(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((root - 1) * page_size);
    const std::string garbage(16, '\x7f');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  store.reopen();
  state.db = store.db();
}

TEST_F(DamagedStoreTest, ReportsOverDamagedPagesAnswerTheFailure) {
  for (int i = 0; i < 40; ++i) {
    (void)testing::insert_row(*db().conn->lock(), testing::span_row(kNow - 86'400'000 + i * kMinute,
                                                                    30, "Code", "Core Work"));
  }
  damage_interval_table(store_, state());
  const std::string day = R"("startMs":1773014400000,"endMs":1773100799999)";  // the rows' day
  const std::pair<const char*, std::string> calls[] = {
      {"get_dashboard_summary", "{" + day + "}"},
      {"get_day_timeline", "{" + day + "}"},
      {"get_recent_activities", "{}"},
      {"get_periodic_report",
       "{" + day +
           R"(,"days":[{"date_str":"2026-03-09","day_label":"Mon","start_ms":1773014400000,)"
           R"("end_ms":1773100799999}]})"},
      {"get_lifetime_overview", "{}"},
      {"export_csv_data", "{}"},
  };
  for (const auto& [command, args] : calls) {
    EXPECT_EQ(error_of(command, args), "database disk image is malformed") << command;
  }
  // What does not read the damaged table still answers: the device list is kept apart from it.
  EXPECT_TRUE(error_of("get_settings").starts_with("ok:"));
  EXPECT_EQ(error_of("get_available_devices"),
            R"(ok:[{"device_name":"test-pc","os_platform":"windows","interval_count":40,)"
            R"("last_active_ms":1773059970000}])");
}

}  // namespace
}  // namespace quorlane::commands
