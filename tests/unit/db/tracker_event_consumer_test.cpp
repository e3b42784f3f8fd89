#include "db/recording/tracker_event_consumer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/recording/interval_writer.hpp"
#include "support/test_database.hpp"
#include "tracker/device_name.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::db {
namespace {

using tracker::Away;
using tracker::IdleEnded;
using tracker::IdleStarted;
using tracker::Sample;

constexpr std::int64_t kSecond = 1000;

// Records emitted events; `wait_for` lets the threaded test wait for the consumer.
class RecordingSink final : public EventSink {
 public:
  // Notifies under the lock: a waiter that returns may destroy the sink at once, so the consumer
  // thread must be done with the condition variable before the waiter can wake.
  void emit(std::string_view event) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(event);
    changed_.notify_all();
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return events_.size();
  }
  bool wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return events_.size() >= n; });
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

Sample sample(std::string process, std::string title, std::int64_t at) {
  return Sample{std::move(process), std::move(title), "maximized", at, 2};
}

class TrackerEventConsumerTest : public ::testing::Test {
 protected:
  TrackerEventConsumerTest() { cell.set(&sink); }

  void send(const tracker::TrackerEvent& event) { handle_tracker_event(t.db(), event, cell); }
  std::optional<ActivityInterval> open_interval() { return *t.db().current_interval->lock(); }
  std::optional<std::int64_t> idle_start() { return *t.db().idle_start->lock(); }
  void checkpoint_at(std::int64_t now) {
    t.clock().set(now);
    checkpoint_pass(t.db());
  }
  // Back to an empty store at time 0; the clock going back is a step that the next event notices
  // with nothing open.
  void reset() {
    t.clock().set(0);
    *t.db().current_interval->lock() = std::nullopt;
    *t.db().idle_start->lock() = std::nullopt;
    t.exec("DELETE FROM activity_intervals");
  }

  testing::TestDatabase t;
  RecordingSink sink;
  AppHandleCell cell;
};

TEST_F(TrackerEventConsumerTest, AppSwitchClosesTheOldIntervalAtTheNewSamplesTime) {
  send(sample("code", "main.cpp", 0));
  send(sample("code", "other.cpp", 4 * kSecond));  // a title change alone never splits
  send(sample("chrome", "GitHub - Google Chrome", 10 * kSecond));
  send(sample("chrome", "Inbox - Gmail - Google Chrome", 25 * kSecond));  // a new site does

  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 2u);
  const ActivityInterval expected_first{rows[0].id,
                                        0,
                                        10 * kSecond,
                                        10,
                                        "linux",
                                        tracker::device_name(),
                                        "code",
                                        "Visual Studio Code",
                                        "main.cpp",
                                        std::nullopt,
                                        "Core Work",
                                        "maximized",
                                        2,
                                        "app_switch",
                                        false};
  EXPECT_EQ(rows[0], expected_first);
  EXPECT_EQ(rows[1].app_name, "Google Chrome");
  EXPECT_EQ(rows[1].site_domain, "github.com");
  EXPECT_EQ(rows[1].start_time, 10 * kSecond);
  EXPECT_EQ(rows[1].end_time, 25 * kSecond);
  ASSERT_TRUE(open_interval());
  EXPECT_EQ(open_interval()->site_domain, "mail.google.com");
  EXPECT_EQ(open_interval()->start_time, 25 * kSecond);
  EXPECT_EQ(t.query_int("SELECT COUNT(*) FROM activity_intervals WHERE sync_status = 0"), 2);
}

TEST_F(TrackerEventConsumerTest, KeepOrSwitchFollowsAppProcessAndSite) {
  struct Case {
    const char* label;
    Sample first;
    Sample second;
    bool keeps;
  };
  const Case cases[] = {
      {"same app, new title", sample("code", "a.cpp", 0), sample("code", "b.cpp", 5000), true},
      {"same process, classifier names another app", sample("unknown", "plain title", 0),
       sample("unknown", "Home - Chromium", 5000), true},
      {"process differs only in case", sample("unknown", "plain title", 0),
       sample("Unknown", "Home - Chromium", 5000), true},
      {"other process, same app name and site",
       sample("chrome", "Inbox - Gmail - Google Chrome", 0),
       sample("unknown.exe", "Inbox - Gmail - Google Chrome", 5000), true},
      {"browser site and then none", sample("chrome", "GitHub - Google Chrome", 0),
       sample("chrome", "plain page title", 5000), false},
      {"browser site differs only in case", sample("chrome", "Game Hub - Super Game", 0),
       sample("chrome", "Other - SUPER GAME", 5000), true},
      {"other app", sample("code", "a.cpp", 0), sample("steam", "", 5000), false},
  };
  for (const auto& c : cases) {
    reset();
    send(c.first);
    const ActivityInterval before = *open_interval();
    send(c.second);
    if (c.keeps) {
      EXPECT_EQ(open_interval(), before) << c.label;
      EXPECT_TRUE(t.intervals().empty()) << c.label;
    } else {
      EXPECT_EQ(open_interval()->start_time, 5000) << c.label;
      EXPECT_EQ(t.intervals().size(), 1u) << c.label;
    }
  }
}

TEST_F(TrackerEventConsumerTest, ShortDetourIsDroppedAndTheAppRejoinsItsRow) {
  send(sample("code", "a.cpp", 0));
  send(sample("chrome", "GitHub - Google Chrome", 10 * kSecond));
  send(sample("code", "a.cpp", 10 * kSecond + 500));  // under a second in the browser
  send(sample("steam", "", 20 * kSecond));
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].end_time, 20 * kSecond);
  EXPECT_EQ(rows[0].duration_seconds, 10 + 9);
}

TEST_F(TrackerEventConsumerTest, IdlePeriodsOfOneSecondToUnderTwentyMinutesAreStored) {
  const std::pair<std::int64_t, std::optional<std::int64_t>> cases[] = {
      {999, std::nullopt}, {1000, 1}, {1'199'999, 1199}, {1'200'000, std::nullopt}};
  for (const auto& [length, stored_seconds] : cases) {
    reset();
    send(sample("code", "a.cpp", 0));
    send(IdleStarted{30 * kSecond});
    EXPECT_FALSE(open_interval()) << length;
    send(IdleEnded{30 * kSecond + length});
    const auto rows = t.intervals();
    ASSERT_EQ(rows.size(), stored_seconds ? 2u : 1u) << length;
    EXPECT_EQ(rows[0].end_time, 30 * kSecond);
    if (!stored_seconds) continue;
    const ActivityInterval expected{rows[1].id,
                                    30 * kSecond,
                                    30 * kSecond + length,
                                    *stored_seconds,
                                    "linux",
                                    tracker::device_name(),
                                    "idle",
                                    "Away / Idle",
                                    "No user input detected",
                                    std::nullopt,
                                    "Idle",
                                    "normal",
                                    1,
                                    "idle_timeout",
                                    true};
    EXPECT_EQ(rows[1], expected);
  }
  reset();
  send(IdleEnded{5 * kSecond});  // no remembered start
  EXPECT_TRUE(t.intervals().empty());
}

// A user who came back by clicking another window lost the idle period: the click's sample
// arrived before the idle poll's IdleEnded and forgot the remembered start.
TEST_F(TrackerEventConsumerTest, ReturnByClickingAnotherWindowStoresTheIdleSpan) {
  struct Case {
    const char* label;
    std::vector<tracker::TrackerEvent> between;  // after IdleStarted at 30 s, before the click
    std::int64_t click_after_ms;                 // the click's sample, after the idle start
    std::optional<std::int64_t> idle_seconds;    // the idle row stored, if any
  };
  const Case cases[] = {
      {"under a second", {}, 999, std::nullopt},
      {"one second", {}, 1000, 1},
      {"just under twenty minutes", {}, 1'199'999, 1199},
      {"twenty minutes", {}, 1'200'000, std::nullopt},
      {"locked while idle", {Away{"screen_locked", 40 * kSecond}}, 60 * kSecond, std::nullopt},
      {"suspended while idle", {Away{"system_sleep", 40 * kSecond}}, 60 * kSecond, std::nullopt},
  };
  for (const auto& c : cases) {
    reset();
    send(sample("code", "a.cpp", 0));
    send(IdleStarted{30 * kSecond});
    for (const auto& e : c.between) send(e);
    const std::int64_t click = 30 * kSecond + c.click_after_ms;
    send(sample("steam", "", click));
    send(IdleEnded{click + 900});  // the idle poll notices the input afterwards
    const auto rows = t.intervals();
    ASSERT_EQ(rows.size(), c.idle_seconds ? 2u : 1u) << c.label;
    EXPECT_EQ(rows[0].end_time, 30 * kSecond) << c.label;
    if (c.idle_seconds) {
      EXPECT_TRUE(rows[1].is_idle) << c.label;
      EXPECT_EQ(rows[1].start_time, 30 * kSecond) << c.label;
      EXPECT_EQ(rows[1].end_time, click) << c.label;
      EXPECT_EQ(rows[1].duration_seconds, *c.idle_seconds) << c.label;
    }
    ASSERT_TRUE(open_interval()) << c.label;
    EXPECT_EQ(open_interval()->app_name, "Steam") << c.label;
    EXPECT_EQ(open_interval()->start_time, click) << c.label;
    EXPECT_EQ(idle_start(), std::nullopt) << c.label;
  }
}

// Idleness is reported back-dated to the last input, which may lie before the program started:
// the idle row then overlapped the previous run's rows.
TEST_F(TrackerEventConsumerTest, IdleNeverStartsBeforeTheRunStarted) {
  struct Case {
    const char* label;
    std::int64_t idle_from;                                       // as reported
    std::int64_t input_at;                                        // IdleEnded
    std::optional<std::pair<std::int64_t, std::int64_t>> stored;  // start, seconds
  };
  constexpr std::int64_t kRunStart = 100 * kSecond;
  const Case cases[] = {
      {"last input before the run", 40 * kSecond, 130 * kSecond, {{kRunStart, 30}}},
      {"clipped to under a second", 40 * kSecond, kRunStart + 999, std::nullopt},
      {"clipped under twenty minutes", 0, kRunStart + 1'199'000, {{kRunStart, 1199}}},
      {"last input during the run", 110 * kSecond, 130 * kSecond, {{110 * kSecond, 20}}},
  };
  for (const auto& c : cases) {
    testing::TestDatabase run(kRunStart);
    run.exec(
        "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, process_name, "
        "app_name, window_title, category) VALUES (0, 95000, 95, 'steam', 'Steam', '', 'Gaming')");
    handle_tracker_event(run.db(), IdleStarted{c.idle_from}, cell);
    EXPECT_GE(*run.db().idle_start->lock(), kRunStart) << c.label;
    handle_tracker_event(run.db(), IdleEnded{c.input_at}, cell);
    const auto rows = run.intervals();
    ASSERT_EQ(rows.size(), c.stored ? 2u : 1u) << c.label;
    if (!c.stored) continue;
    EXPECT_EQ(rows[1].start_time, c.stored->first) << c.label;
    EXPECT_EQ(rows[1].duration_seconds, c.stored->second) << c.label;
  }
}

// The checkpoint extends the open row's end to its own time; idleness reported afterwards,
// back-dated to the last input, closed the row at the later end, overlapping the idle row.
TEST_F(TrackerEventConsumerTest, BackDatedCloseAfterACheckpointLeavesNoOverlap) {
  struct Case {
    const char* label;
    std::vector<std::int64_t> checkpoints;
    std::int64_t idle_from;
    std::int64_t row_seconds;  // the closed row: 0 .. idle_from
  };
  const Case cases[] = {
      {"one checkpoint", {60 * kSecond}, 45 * kSecond, 45},
      {"two checkpoints", {60 * kSecond, 120 * kSecond}, 95 * kSecond + 500, 95},
      {"idle start right at the checkpoint", {60 * kSecond}, 60 * kSecond, 60},
      {"no checkpoint", {}, 45 * kSecond, 45},
  };
  for (const auto& c : cases) {
    reset();
    send(sample("code", "a.cpp", 0));
    for (const std::int64_t at : c.checkpoints) checkpoint_at(at);
    send(IdleStarted{c.idle_from});
    send(IdleEnded{c.idle_from + 30 * kSecond});
    const auto rows = t.intervals();
    ASSERT_EQ(rows.size(), 2u) << c.label;
    EXPECT_EQ(rows[0].end_time, c.idle_from) << c.label;
    EXPECT_EQ(rows[0].duration_seconds, c.row_seconds) << c.label;
    EXPECT_EQ(rows[1].start_time, c.idle_from) << c.label;
    EXPECT_EQ(rows[1].duration_seconds, 30) << c.label;
  }
}

// A window that takes the focus by itself while the user sits still closes the row before it;
// the idle period reported afterwards, back-dated to the last input, overlapped that row.
TEST_F(TrackerEventConsumerTest, IdleBackDatedPastAWindowThatCameToTheFrontStartsWithIt) {
  send(sample("code", "a.cpp", 0));
  send(sample("steam", "", 120 * kSecond));  // no input since 100 s
  send(IdleStarted{100 * kSecond});
  send(IdleEnded{160 * kSecond});
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].app_name, "Visual Studio Code");
  EXPECT_EQ(rows[0].end_time, 120 * kSecond);
  EXPECT_TRUE(rows[1].is_idle);
  EXPECT_EQ(rows[1].start_time, 120 * kSecond);
  EXPECT_EQ(rows[1].duration_seconds, 40);
}

// A checkpoint that merged the open interval into the row before it: the close keeps that row's
// own seconds and ends it at the close.
TEST_F(TrackerEventConsumerTest, BackDatedCloseOfAMergedCheckpointKeepsTheEarlierSeconds) {
  send(sample("code", "a.cpp", 0));
  send(sample("steam", "", 10 * kSecond));
  send(sample("code", "b.cpp", 10 * kSecond + 400));  // back within a second: rejoins its row
  checkpoint_at(70 * kSecond);
  send(IdleStarted{50 * kSecond});
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].end_time, 50 * kSecond);
  EXPECT_EQ(rows[0].duration_seconds, 10 + 39);
}

TEST_F(TrackerEventConsumerTest, LockAndSuspendCloseWithTheirReasonAndStoreNoAwayTime) {
  send(sample("code", "a.cpp", 0));
  send(Away{"screen_locked", 40 * kSecond});
  EXPECT_EQ(idle_start(), 40 * kSecond);
  send(sample("code", "a.cpp", 100 * kSecond));  // after unlock: forgets the away start
  EXPECT_EQ(idle_start(), std::nullopt);
  send(IdleEnded{110 * kSecond});

  send(IdleStarted{150 * kSecond});
  send(Away{"system_sleep", 160 * kSecond});
  EXPECT_EQ(idle_start(), 150 * kSecond);  // the earlier start is kept

  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].end_reason, "screen_locked");
  EXPECT_EQ(rows[0].duration_seconds, 40);
  EXPECT_EQ(rows[1].end_reason, "app_switch");  // closed by IdleStarted, which gives no reason
  EXPECT_EQ(rows[1].duration_seconds, 50);
}

TEST_F(TrackerEventConsumerTest, AwayClosesWithReasonWhenNoIdleWasRemembered) {
  send(sample("code", "a.cpp", 0));
  send(Away{"system_sleep", 20 * kSecond});
  EXPECT_FALSE(open_interval());
  ASSERT_EQ(t.intervals().size(), 1u);
  EXPECT_EQ(t.intervals()[0].end_reason, "system_sleep");
}

TEST_F(TrackerEventConsumerTest, PauseIgnoresAllButIdleEndAndStillEmits) {
  send(sample("code", "a.cpp", 0));
  send(IdleStarted{10 * kSecond});
  *t.db().paused->lock() = true;
  send(sample("steam", "", 20 * kSecond));
  send(Away{"screen_locked", 30 * kSecond});
  EXPECT_FALSE(open_interval());
  EXPECT_EQ(idle_start(), 10 * kSecond);
  send(IdleEnded{70 * kSecond});
  send(IdleStarted{80 * kSecond});

  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[1].is_idle);
  EXPECT_EQ(rows[1].duration_seconds, 60);
  EXPECT_EQ(idle_start(), std::nullopt);
  EXPECT_EQ(sink.events(), std::vector<std::string>(6, "activity-updated"));
}

TEST_F(TrackerEventConsumerTest, EventsBeforeTheAppHandleAreStoredWithoutEmit) {
  AppHandleCell empty;
  handle_tracker_event(t.db(), sample("code", "a.cpp", 0), empty);
  handle_tracker_event(t.db(), sample("steam", "", 5 * kSecond), empty);
  EXPECT_EQ(t.intervals().size(), 1u);
  EXPECT_EQ(sink.count(), 0u);
  RecordingSink later;
  EXPECT_TRUE(empty.set(&later));
  EXPECT_FALSE(empty.set(&sink));  // filled once
  handle_tracker_event(t.db(), IdleEnded{6 * kSecond}, empty);
  EXPECT_EQ(later.count(), 1u);
}

TEST_F(TrackerEventConsumerTest, CheckpointThenSwitchCountsEachSecondOnce) {
  send(sample("code", "a.cpp", 0));
  checkpoint_at(60 * kSecond);
  send(sample("steam", "", 90 * kSecond));
  checkpoint_at(150 * kSecond);
  send(IdleStarted{170 * kSecond});
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].duration_seconds, 90);
  EXPECT_EQ(rows[0].end_time, 90 * kSecond);
  EXPECT_EQ(rows[1].app_name, "Steam");
  EXPECT_EQ(rows[1].duration_seconds, 80);
  EXPECT_FALSE(t.db().checkpoint->lock()->stored);
}

TEST_F(TrackerEventConsumerTest, RestartOverAnExistingFileContinuesItsLastRow) {
  send(sample("code", "a.cpp", 0));
  send(sample("steam", "", 30 * kSecond));
  send(IdleStarted{60 * kSecond});
  t.reopen();  // the open interval is lost with the process; the file keeps its rows
  send(sample("steam", "", 62 * kSecond));
  send(sample("code", "a.cpp", 80 * kSecond));
  const auto rows = t.intervals();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].app_name, "Steam");
  EXPECT_EQ(rows[1].end_time, 80 * kSecond);
  EXPECT_EQ(rows[1].duration_seconds, 30 + 18);
}

TEST_F(TrackerEventConsumerTest, ConsumerThreadHandlesEventsSentThroughTheSlot) {
  auto channel = std::make_shared<tracker::TrackerChannel>();
  tracker::install_tracker_sender(channel);
  auto shared_cell = std::make_shared<AppHandleCell>();
  shared_cell->set(&sink);
  std::thread(run_tracker_event_consumer, channel, t.db(), shared_cell).detach();

  tracker::send_tracker_event(sample("code", "a.cpp", 0));
  tracker::send_tracker_event(sample("steam", "", 3 * kSecond));
  ASSERT_TRUE(sink.wait_for(2));
  EXPECT_EQ(t.intervals().size(), 1u);
  // The consumer blocks on the channel for the rest of the process; the close keeps it from
  // taking anything from a later test's slot.
  channel->close_receiver();
}

}  // namespace
}  // namespace quorlane::db
