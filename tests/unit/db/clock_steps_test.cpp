#include "db/recording/clock_steps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/app_handle_cell.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/recording/tracker_event_consumer.hpp"
#include "db/recording/tracking_switch.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"
#include "tracker/tracker_event.hpp"

namespace quorlane::db {
namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kStart = 1'773'133'200'000;  // 2026-03-10 09:00:00 UTC

// One thing that happens to the program: time passing on both clocks, the wall clock being set,
// a tracker event stamped by the wall clock (an idle start back-dated by `ms`), a checkpoint. An
// event is stamped on the present wall clock, or, when `stale`, on the one read just before the
// last step: read before the step, handled after it.
struct Step {
  enum Kind {
    kPass,
    kSetWall,
    kSample,
    kIdleStarted,
    kIdleEnded,
    kLock,
    kSleep,
    kCheckpoint,
    kPause,
    kResume
  };
  Kind kind;
  std::int64_t ms = 0;
  const char* process = "";
  bool stale = false;
  const char* title = " window";
};

Step pass(std::int64_t ms) { return {Step::kPass, ms}; }
Step set_wall(std::int64_t ms) { return {Step::kSetWall, ms}; }
Step sample(const char* process) { return {Step::kSample, 0, process}; }
Step stale_sample(const char* process) { return {Step::kSample, 0, process, true}; }
Step retitle(const char* process) { return {Step::kSample, 0, process, false, " other tab"}; }
Step idle_started(std::int64_t back_ms) { return {Step::kIdleStarted, back_ms}; }
Step stale_idle_started(std::int64_t back_ms) { return {Step::kIdleStarted, back_ms, "", true}; }
Step idle_ended() { return {Step::kIdleEnded}; }
Step lock() { return {Step::kLock}; }
Step sleep() { return {Step::kSleep}; }
Step checkpoint() { return {Step::kCheckpoint}; }
Step pause() { return {Step::kPause}; }
Step resume() { return {Step::kResume}; }

// A fresh store started at kStart, driven step by step.
class Scenario {
 public:
  void run(const Step& step) {
    const ClockReadings read = step.stale ? before_step_ : t.clock().read();
    const std::int64_t now = read.wall_ms;
    const std::int64_t clock = tracker::wall_clock_of(read);
    switch (step.kind) {
      case Step::kPass:
        t.clock().advance(step.ms);
        break;
      case Step::kSetWall:
        before_step_ = t.clock().read();
        t.clock().step_wall(step.ms);
        break;
      case Step::kSample:
        send(tracker::Sample{step.process, std::string(step.process) + step.title, "normal", now, 1,
                             clock});
        break;
      case Step::kIdleStarted:
        send(tracker::IdleStarted{now - step.ms, clock});
        break;
      case Step::kIdleEnded:
        send(tracker::IdleEnded{now, clock});
        break;
      case Step::kLock:
        send(tracker::Away{"screen_locked", now, clock});
        break;
      case Step::kSleep:
        send(tracker::Away{"system_sleep", now, clock});
        break;
      case Step::kCheckpoint:
        checkpoint_pass(t.db());
        break;
      case Step::kPause:
        pause_tracking(t.db());
        break;
      case Step::kResume:
        resume_tracking(t.db());
        break;
    }
  }
  std::int64_t stored_seconds(bool idle) {
    return t.query_int(std::string("SELECT COALESCE(SUM(duration_seconds), 0) FROM "
                                   "activity_intervals WHERE is_idle = ") +
                       (idle ? "1" : "0"));
  }
  [[nodiscard]] std::int64_t monotonic_ms() { return t.clock().read().monotonic_ms; }
  [[nodiscard]] std::vector<ActivityInterval> rows() { return t.intervals(); }

 private:
  void send(const tracker::TrackerEvent& event) { handle_tracker_event(t.db(), event, cell_); }

  testing::TestDatabase t{kStart};
  AppHandleCell cell_;
  ClockReadings before_step_;
};

// Clock steps used to turn into recorded time: a step forward credited the open interval with
// the whole jump, a step back erased checkpointed seconds, and a step back right after the start
// raised an idle start to the run's start, an hour ahead. Whatever the wall clock does, the rows
// hold the time that passed (the monotonic clock), a stored second is never taken back, and a
// row is never longer than the time that passed; slews and suspends are ordinary time.
TEST(ClockStepsTest, RowsHoldTheTimeThatPassedWhateverTheWallClockDoes) {
  const testing::ScopedTimeZone zone("Europe/Berlin");
  struct Case {
    const char* label;
    std::vector<Step> steps;
    std::int64_t active_seconds;
    std::int64_t idle_seconds;
  };
  const Case cases[] = {
      {"back 1 h five minutes after the start",
       {sample("code"), pass(kMinute), checkpoint(), pass(4 * kMinute), set_wall(-kHour),
        pass(10 * kSecond), sample("firefox"), pass(50 * kSecond), sample("code")},
       310 + 50,
       0},
      {"back 5 min five minutes after the start",
       {sample("code"), pass(kMinute), checkpoint(), pass(4 * kMinute), set_wall(-5 * kMinute),
        pass(10 * kSecond), sample("firefox"), pass(50 * kSecond), sample("code")},
       310 + 50,
       0},
      {"back 30 s right after a checkpoint",
       {sample("slack"), pass(kMinute), checkpoint(), set_wall(-30 * kSecond), sample("code"),
        pass(10 * kSecond), sample("slack")},
       60 + 10,
       0},
      {"back 1 h at the start, then work and idle",
       {set_wall(-kHour), sample("code"), pass(40 * kSecond), idle_started(30 * kSecond),
        idle_ended()},
       10,
       30},
      {"forward 7 h at the start",
       {set_wall(7 * kHour), sample("code"), pass(2 * kMinute), sample("firefox"), pass(kMinute),
        sample("code")},
       120 + 60,
       0},
      {"forward 7 h mid-interval, noticed by the checkpoint",
       {sample("code"), pass(kMinute), checkpoint(), pass(30 * kSecond), set_wall(7 * kHour),
        pass(30 * kSecond), checkpoint(), pass(kMinute), sample("firefox"), pass(10 * kSecond),
        sample("code")},
       120 + 60 + 10,
       0},
      {"forward 7 h mid-interval, noticed by the next sample",
       {sample("code"), pass(90 * kSecond), set_wall(7 * kHour), pass(5 * kSecond),
        sample("firefox"), pass(5 * kSecond), sample("code")},
       95 + 5,
       0},
      {"forward 7 h, the sample that notices it stamped just before it",
       {sample("code"), pass(kMinute), set_wall(7 * kHour), stale_sample("firefox"),
        pass(10 * kSecond), sample("code")},
       60 + 10,
       0},
      {"back 1 h while idle",
       {sample("code"), pass(100 * kSecond), idle_started(30 * kSecond), pass(200 * kSecond),
        set_wall(-kHour), pass(100 * kSecond), idle_ended()},
       70,
       330},
      {"forward 7 h while idle",
       {sample("code"), pass(100 * kSecond), idle_started(30 * kSecond), pass(200 * kSecond),
        set_wall(7 * kHour), pass(100 * kSecond), idle_ended()},
       70,
       330},
      {"forward 7 h while locked",
       {sample("code"), pass(100 * kSecond), lock(), pass(5 * kMinute), set_wall(7 * kHour),
        pass(5 * kMinute), sample("code"), pass(50 * kSecond), sample("firefox")},
       100 + 50,
       0},
      {"back 1 h while locked",
       {sample("code"), pass(100 * kSecond), lock(), pass(5 * kMinute), set_wall(-kHour),
        pass(5 * kMinute), sample("code"), pass(50 * kSecond), sample("firefox")},
       100 + 50,
       0},
      // A step first noticed at the idle start, which is back-dated to the last input: the
      // seconds between that input and the notice are idle, not work.
      {"forward 7 h while the idle threshold runs out",
       {sample("code"), pass(100 * kSecond), pass(10 * kSecond), set_wall(7 * kHour),
        pass(20 * kSecond), idle_started(30 * kSecond), pass(100 * kSecond), idle_ended()},
       100,
       130},
      {"back 1 h while the idle threshold runs out",
       {sample("code"), pass(100 * kSecond), pass(10 * kSecond), set_wall(-kHour),
        pass(20 * kSecond), idle_started(30 * kSecond), pass(100 * kSecond), idle_ended()},
       100,
       130},
      {"forward 7 h, the idle start stamped before it",
       {sample("code"), pass(100 * kSecond), pass(30 * kSecond), set_wall(7 * kHour),
        stale_idle_started(30 * kSecond), pass(100 * kSecond), idle_ended()},
       100,
       130},
      // The idle poll back-dates its idle start on the wall clock it read after the step: the
      // stamp lies nearer the old wall time, which once made the store move it a second time.
      {"forward 45 s while a 30 s idle threshold runs out",
       {sample("code"), pass(25 * kSecond), set_wall(45 * kSecond), pass(15 * kSecond),
        idle_started(30 * kSecond), pass(20 * kSecond), idle_ended()},
       10,
       50},
      {"forward 400 s while a 300 s idle threshold runs out",
       {sample("code"), pass(200 * kSecond), set_wall(400 * kSecond), pass(110 * kSecond),
        idle_started(300 * kSecond), pass(20 * kSecond), idle_ended()},
       10,
       320},
      {"back 45 s while a 30 s idle threshold runs out",
       {sample("code"), pass(25 * kSecond), set_wall(-45 * kSecond), pass(15 * kSecond),
        idle_started(30 * kSecond), pass(20 * kSecond), idle_ended()},
       10,
       50},
      {"a suspend of 2 h is time passing, not a step",
       {sample("code"), pass(kMinute), checkpoint(), sleep(), pass(2 * kHour), sample("code"),
        pass(30 * kSecond), sample("firefox")},
       60 + 30,
       0},
      {"a slew of +2 s follows the wall clock",
       {sample("code"), pass(kMinute), checkpoint(), set_wall(2 * kSecond), pass(kMinute),
        sample("firefox")},
       122,
       0},
      {"a slew of -2 s keeps the checkpointed seconds",
       {sample("code"), pass(kMinute), checkpoint(), set_wall(-2 * kSecond), pass(kMinute),
        sample("firefox")},
       118,
       0},
      {"a slew of -2 s right after a checkpoint keeps its seconds",
       {sample("code"), pass(kMinute), checkpoint(), set_wall(-2 * kSecond), pass(kSecond),
        sample("firefox")},
       60,
       0},
  };
  for (const Case& c : cases) {
    Scenario scenario;
    const std::int64_t monotonic_start = scenario.monotonic_ms();
    std::int64_t stored_before = 0;
    for (const Step& step : c.steps) {
      scenario.run(step);
      const std::int64_t stored = scenario.stored_seconds(false) + scenario.stored_seconds(true);
      EXPECT_GE(stored, stored_before) << c.label << ": a stored second was taken back";
      stored_before = stored;
    }
    const std::int64_t passed_ms = scenario.monotonic_ms() - monotonic_start;
    EXPECT_EQ(scenario.stored_seconds(false), c.active_seconds) << c.label;
    EXPECT_EQ(scenario.stored_seconds(true), c.idle_seconds) << c.label;
    for (const ActivityInterval& row : scenario.rows()) {
      EXPECT_LE(row.duration_seconds * kSecond, passed_ms + kClockStepToleranceMs) << c.label;
      EXPECT_LE(row.end_time - row.start_time, passed_ms + kClockStepToleranceMs) << c.label;
    }
  }
}

// What a row shows the user, whichever wall clock it was stamped on.
struct Shown {
  std::string process;
  std::int64_t seconds;
  std::int64_t span_ms;
  std::string end_reason;
};

// A step first noticed by an event that leaves the open interval open (a sample of the same
// window, a title change) closed the part before it for good, so that the idle start back-dated
// before the step found nothing to end: the idle seconds before the step were stored as work, and
// those after it as a row that the idle start then took back to zero length. A lock that noticed
// a step (or a pause) stored its row as a switch. Input stops at 10 s, the wall clock is set at 100
// s, checkpoints run every minute, and the idle poll (300 s) reports at 310 s: whichever event
// notices the step, the rows are those of the same run without it.
TEST(ClockStepsTest, AStepSeenFirstByAnyEventStoresWhatTheRunWithoutItStores) {
  const testing::ScopedTimeZone zone("Europe/Berlin");
  using Timed = std::pair<std::int64_t, Step>;  // seconds after the start
  const std::vector<Timed> idle_poll = {{310, idle_started(300 * kSecond)}, {400, idle_ended()}};
  const std::vector<Timed> unlock = {{400, sample("code")}, {430, sample("firefox")}};
  const std::vector<Shown> idle_rows = {{"code", 10, 10 * kSecond, "app_switch"},
                                        {"idle", 390, 390 * kSecond, "idle_timeout"}};
  const std::vector<Timed> resume_at = {
      {400, resume()}, {400, sample("code")}, {430, sample("firefox")}};
  // A window that came to the front by itself starts the idle period, as it would without a step.
  const std::vector<Shown> switch_rows = {{"code", 110, 110 * kSecond, "app_switch"},
                                          {"firefox", 0, 0, "app_switch"},
                                          {"idle", 290, 290 * kSecond, "idle_timeout"}};
  const std::vector<Shown> lock_rows = {{"code", 110, 110 * kSecond, "screen_locked"},
                                        {"code", 30, 30 * kSecond, "app_switch"}};
  const std::vector<Shown> pause_rows = {{"code", 110, 110 * kSecond, "paused"},
                                         {"code", 30, 30 * kSecond, "app_switch"}};
  struct Notice {
    const char* label;
    Timed event;
    const std::vector<Timed>& after;
    const std::vector<Shown>& rows;
  };
  const Notice notices[] = {
      {"a sample of the same window", {110, sample("code")}, idle_poll, idle_rows},
      {"a title change", {110, retitle("code")}, idle_poll, idle_rows},
      {"a switch to another window", {110, sample("firefox")}, idle_poll, switch_rows},
      {"a lock", {110, lock()}, unlock, lock_rows},
      {"a pause", {110, pause()}, resume_at, pause_rows},
      {"a checkpoint, then a title change", {125, retitle("code")}, idle_poll, idle_rows},
  };
  auto run = [](const Notice& notice, std::int64_t step_ms) {
    std::vector<Timed> timeline = {{0, sample("code")}, {100, set_wall(step_ms)}, notice.event};
    for (std::int64_t at = 60; at <= 300; at += 60) timeline.emplace_back(at, checkpoint());
    timeline.insert(timeline.end(), notice.after.begin(), notice.after.end());
    std::ranges::stable_sort(timeline, {}, &Timed::first);
    Scenario scenario;
    std::int64_t now_s = 0;
    for (const auto& [at, step] : timeline) {
      scenario.run(pass((at - now_s) * kSecond));
      now_s = at;
      scenario.run(step);
    }
    std::vector<Shown> shown;
    for (const ActivityInterval& row : scenario.rows()) {
      shown.push_back(
          {row.process_name, row.duration_seconds, row.end_time - row.start_time, row.end_reason});
    }
    return shown;
  };
  for (const Notice& notice : notices) {
    for (const std::int64_t step_ms :
         {std::int64_t{0}, 5 * kSecond, 20 * kSecond, -20 * kSecond, kHour}) {
      const std::vector<Shown> rows = run(notice, step_ms);
      const std::string label = std::string(notice.label) + ", step " + std::to_string(step_ms);
      ASSERT_EQ(rows.size(), notice.rows.size()) << label;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].process, notice.rows[i].process) << label << ", row " << i;
        EXPECT_EQ(rows[i].seconds, notice.rows[i].seconds) << label << ", row " << i;
        EXPECT_EQ(rows[i].span_ms, notice.rows[i].span_ms) << label << ", row " << i;
        EXPECT_EQ(rows[i].end_reason, notice.rows[i].end_reason) << label << ", row " << i;
      }
    }
  }
}

}  // namespace
}  // namespace quorlane::db
