// The backup scheduler: when an upload is due, that one runs after each pause and not before the
// first, and hostile stored times.
#include "google_drive/backup_scheduler.hpp"

#include <gtest/gtest.h>

#include "db/settings/settings.hpp"
#include "support/fake_provider.hpp"
#include "support/test_database.hpp"

namespace quorlane::google_drive {
namespace {

using testing::FakeProvider;

// 2026-03-10 12:00:00 UTC.
constexpr std::int64_t kNow = 1773144000000;
// Stored backup times and kNow are epoch milliseconds, so a day is this many of them.
constexpr std::int64_t kDay = 86'400'000;

TEST(BackupSchedulerTest, DueOnlyForExactSchedulesPastTheirPeriod) {
  struct Case {
    std::string_view schedule;
    std::string last;
    bool due;
  };
  // With this last time the elapsed span is kDay - 1, one millisecond short of a daily period, so
  // no backup is due.
  const std::string just_under_day = std::to_string(kNow - kDay + 1);
  // A backup is due once the elapsed time reaches the period: one day for daily, seven for weekly.
  // A last time that fails to parse or overflows int64 counts as never backed up, so the backup is
  // due, while a future time is not due. Schedule names match exactly, with no case folding or
  // trimming, and other values never trigger.
  const Case cases[] = {
      {"daily", "0", true},
      {"daily", std::to_string(kNow - kDay), true},
      {"daily", just_under_day, false},
      {"daily", std::to_string(kNow - std::int64_t{23} * 3'600'000 - std::int64_t{59} * 60'000),
       false},
      {"weekly", std::to_string(kNow - 7 * kDay), true},
      {"weekly", std::to_string(kNow - 7 * kDay + 1), false},
      {"weekly", std::to_string(kNow - 2 * kDay), false},
      {"daily", "abc", true},
      {"daily", "", true},
      {"daily", "+", true},
      {"daily", "99999999999999999999", true},
      {"daily", std::to_string(kNow + 3'600'000), false},
      // A stored time far in the past or future must not overflow the difference.
      {"weekly", "-9223372036854775808", true},
      {"daily", "9223372036854775807", false},
      {"Daily", "0", false},
      {"daily ", "0", false},
      {"on_exit", "0", false},
      {"off", "0", false},
      {"", "0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backup_due(c.schedule, c.last, kNow), c.due) << c.schedule << " / " << c.last;
  }
}

class SchedulerCycleTest : public ::testing::Test {
 protected:
  SchedulerCycleTest() {
    // The endpoints point at the fake provider, so uploads land in its request log.
    cloud_ = CloudConfig{endpoints_at(provider_.base_url()), "id", "secret"};
    // Every test starts with a refresh token already stored.
    EXPECT_TRUE(db::set_setting(*store_.db().conn, "google_refresh_token", "refresh-1"));
  }
  void store(std::string_view key, std::string_view value) {
    ASSERT_TRUE(db::set_setting(*store_.db().conn, key, value));
  }
  // Every request to the upload path is counted, failed ones included.
  std::size_t uploads() const { return provider_.requests_to("/upload/drive/v3/files").size(); }

  testing::ScopedTimeZone tz_{"UTC"};
  // The store's clock starts at kNow, and a successful cycle records that clock's current time.
  testing::TestDatabase store_{kNow};
  FakeProvider provider_;
  CloudConfig cloud_;
};

TEST_F(SchedulerCycleTest, ACycleUploadsWhenDueAndRecordsIt) {
  backup_scheduler_cycle(store_.db(), cloud_);
  EXPECT_EQ(uploads(), 0U);  // no schedule stored means none

  store("google_backup_schedule", "daily");
  backup_scheduler_cycle(store_.db(), cloud_);
  EXPECT_EQ(uploads(), 1U);
  EXPECT_EQ(db::get_setting(*store_.db().conn, "google_last_backup_time", ""),
            std::to_string(kNow));

  // Advancing by one millisecond short of a day keeps the backup not due; one more millisecond
  // makes the elapsed span exactly a day, and the cycle uploads.
  store_.clock().advance(kDay - 1);
  backup_scheduler_cycle(store_.db(), cloud_);
  EXPECT_EQ(uploads(), 1U);
  store_.clock().advance(1);
  backup_scheduler_cycle(store_.db(), cloud_);
  EXPECT_EQ(uploads(), 2U);
}

TEST_F(SchedulerCycleTest, AFailedUploadIsTriedAgainNextCycle) {
  store("google_backup_schedule", "weekly");
  // The 503 reply makes the upload fail, so no last backup time is recorded, and the next cycle
  // tries again.
  provider_.answer("/upload/drive/v3/files", FakeProvider::Reply{503, "busy"});
  backup_scheduler_cycle(store_.db(), cloud_);
  EXPECT_EQ(db::get_setting(*store_.db().conn, "google_last_backup_time", "none"), "none");
  // Clearing the reply restores the provider's normal answer.
  provider_.answer("/upload/drive/v3/files", std::nullopt);
  backup_scheduler_cycle(store_.db(), cloud_);
  EXPECT_EQ(uploads(), 2U);
  // Two attempts but one stored file, so the failed attempt left nothing behind.
  EXPECT_EQ(provider_.files().size(), 1U);
}

TEST_F(SchedulerCycleTest, TheFirstCheckComesAfterTheFirstPause) {
  store("google_backup_schedule", "daily");
  struct Stop {};
  std::vector<std::pair<std::int64_t, std::size_t>> pauses;  // (ms, uploads before it)
  // The sleep hook records each pause with the upload count at that moment, then throws on the
  // third pause to end the loop.
  const SchedulerSleep sleep = [&](std::chrono::milliseconds pause) {
    pauses.emplace_back(pause.count(), uploads());
    if (pauses.size() == 3) throw Stop{};
  };
  EXPECT_THROW(run_backup_scheduler(store_.db(), cloud_, sleep), Stop);
  const std::vector<std::pair<std::int64_t, std::size_t>> expected = {
      {900'000, 0}, {900'000, 1}, {900'000, 1}};
  EXPECT_EQ(pauses, expected);
}

}  // namespace
}  // namespace quorlane::google_drive
