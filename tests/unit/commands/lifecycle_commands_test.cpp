/*
 * Tests the two lifecycle commands, the clear of all data and the exit. The fixture routes what
 * the tracker sends into `channel_` and puts a fake editor window in front, so a test can see the
 * fresh sample that a clear asks for. A clear that succeeds empties the interval table, its id
 * sequence and the three daily caches, but keeps settings. It also restarts the open interval at
 * the clock's time and resets the checkpoint flag and the idle start. A clear whose delete fails
 * leaves all of that as it was. An exit writes the open interval once and asks the shell to end
 * with code 0.
 */
#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/settings/settings.hpp"
#include "support/interval_rows.hpp"
#include "tracker/tracker_channel.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::commands {
namespace {

class LifecycleCommandsTest : public CommandFixture {
 protected:
  // Forgets any earlier sample, so the clear's re-sample is a fresh send, and points the tracker's
  // sends at `channel_`.
  LifecycleCommandsTest() {
    tracker::clear_last_sample();
    tracker::install_tracker_sender(channel_);
    // Window 1, with process 100 and image /usr/bin/code, is in front, so a re-sample names the
    // process "code" and this title.
    desktop_.put_window(1, {.title = "main.cpp - Code", .class_name = "Plain", .pid = 100});
    desktop_.set_process_image(100, "/usr/bin/code");
    desktop_.set_foreground(1);
  }

  // Stores a 60 s Code row at `start`, with a process name and title set like a tracked row.
  void insert_row(std::int64_t start) {
    testing::TestRow row = testing::span_row(start, 60, "Code", "Core Work");
    row.process_name = "code";
    row.window_title = "t";
    testing::insert_row(*db().conn->lock(), row);
  }

  // Opens a 5 s interval with id 7, marked as already stored by a checkpoint and with an idle
  // start, so a test can see the clear reset all three.
  void open_interval(std::int64_t start) {
    db::ActivityInterval interval = editor_interval(start);
    interval.id = 7;
    interval.end_time = start + 5000;
    interval.duration_seconds = 5;
    *db().current_interval->lock() = interval;
    db().checkpoint->lock()->stored = true;
    *db().idle_start->lock() = start;
  }

  std::shared_ptr<tracker::TrackerChannel> channel_ = std::make_shared<tracker::TrackerChannel>();
};

TEST_F(LifecycleCommandsTest, ClearAllDataEmptiesTheTablesAndRestartsTheOpenInterval) {
  insert_row(kNow - std::int64_t{3} * 86'400'000);
  insert_row(kNow - 120'000);
  // The row from three days back gets a cached day; the single app row gives the clear a cache row
  // to remove.
  ASSERT_TRUE(db::fill_missing_daily_caches(*db().conn, store_.clock()));
  ASSERT_EQ(store_.query_int("SELECT COUNT(*) FROM daily_app_cache"), 1);
  ASSERT_TRUE(db::set_setting(*db().conn, "theme", "dark"));
  open_interval(kNow - 60'000);
  // Moving the clock 1 s on lets the restarted interval be told apart from the one opened a minute
  // earlier.
  store_.clock().set(kNow + 1000);

  EXPECT_EQ(call("clear_all_data"), R"({"ok":null})");
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM activity_intervals"), 0);
  for (const char* table : {"daily_summary_cache", "daily_app_cache", "daily_web_cache"}) {
    EXPECT_EQ(store_.query_int(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  }
  // With its sequence row gone, the table numbers from 1 again, as the insert below confirms.
  EXPECT_EQ(
      store_.query_int("SELECT COUNT(*) FROM sqlite_sequence WHERE name = 'activity_intervals'"),
      0);
  EXPECT_EQ(db::get_setting(*db().conn, "theme", ""), "dark");
  const auto open = *db().current_interval->lock();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->id, std::nullopt);
  // The restart starts and ends at the clock's time with no id and zero seconds, so no stored row
  // is touched.
  EXPECT_EQ(open->start_time, kNow + 1000);
  EXPECT_EQ(open->end_time, kNow + 1000);
  EXPECT_EQ(open->duration_seconds, 0);
  EXPECT_EQ(open->app_name, "Code");
  EXPECT_FALSE(db().checkpoint->lock()->stored);
  EXPECT_FALSE(db().idle_start->lock()->has_value());
  // The tracker samples the window in front again, though it did not change.
  const auto sent = channel_->try_receive();
  ASSERT_TRUE(sent);
  const auto* sample = std::get_if<tracker::Sample>(&*sent);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->process_name, "code");
  EXPECT_EQ(sample->window_title, "main.cpp - Code");
  insert_row(kNow);
  EXPECT_EQ(store_.query_int("SELECT MAX(id) FROM activity_intervals"), 1);
  EXPECT_EQ(call("get_earliest_timestamp"), R"({"ok":1773144000000})");
}

TEST_F(LifecycleCommandsTest, ClearAllDataThatCannotDeleteChangesNothing) {
  open_interval(kNow - 60'000);
  // Without the table the delete fails, and the clear must then leave memory as it was.
  store_.exec("DROP TABLE activity_intervals");
  EXPECT_EQ(call("clear_all_data"), R"({"err":"no such table: activity_intervals"})");
  EXPECT_EQ((*db().current_interval->lock())->start_time, kNow - 60'000);
  EXPECT_TRUE(db().checkpoint->lock()->stored);
  EXPECT_TRUE(db().idle_start->lock()->has_value());
  // No re-sample is asked for when the clear fails.
  EXPECT_FALSE(channel_->try_receive());
}

TEST_F(LifecycleCommandsTest, ExitFlushesOnceAndAsksTheShellToEnd) {
  db::ActivityInterval interval = editor_interval(kNow - 30'000);
  *db().current_interval->lock() = interval;
  EXPECT_EQ(call("exit_app"), R"({"ok":null})");
  // The shell is asked to end with exit code 0.
  EXPECT_EQ(shell_.terminated_with(), 0);
  auto rows = store_.intervals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].end_reason, "shutdown");
  // The interval opened 30 s before the clock is stored with 30 s and the reason "shutdown".
  EXPECT_EQ(rows[0].duration_seconds, 30);

  // A second exit asks again but flushes nothing more.
  interval.start_time = kNow - 10'000;
  *db().current_interval->lock() = interval;
  EXPECT_EQ(call("exit_app"), R"({"ok":null})");
  EXPECT_EQ(store_.intervals().size(), 1u);
}

}  // namespace
}  // namespace quorlane::commands
