// Steps of the wall clock seen through the idle poll, stored by the real consumer and checkpoint
// pass, with a fixed clock and the fake desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/app_handle_cell.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/recording/tracker_event_consumer.hpp"
#include "support/test_database.hpp"
#include "tracker/idle_poll.hpp"
#include "tracker/sample_handler.hpp"
#include "tracker_fixture.hpp"

namespace quorlane::tracker {
namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kHourMs = 3600 * kSecond;
constexpr std::int64_t kWork = 10;           // seconds of input before the idle period and after it
constexpr std::int64_t kIdleBeyond = 20;     // seconds of idleness after the threshold ran out
constexpr std::int64_t kLongestIdle = 1200;  // seconds; a longer idle period is not stored

// When the wall clock is set.
enum class Moment {
  kWhileWorking,           // 5 s into the first work
  kAfterTheLastInput,      // as the idle threshold starts to run
  kAsTheThresholdRunsOut,  // just before the pass that finds the user idle
  kBeforeTheStoreSeesIt,   // between that pass and the store's handling of its idle start
  kWhileIdle,              // in the middle of the idle period
  kAfterTheReturn,         // 5 s into the second work
};

const char* name(Moment moment) {
  switch (moment) {
    case Moment::kWhileWorking:
      return "while working";
    case Moment::kAfterTheLastInput:
      return "after the last input";
    case Moment::kAsTheThresholdRunsOut:
      return "as the threshold runs out";
    case Moment::kBeforeTheStoreSeesIt:
      return "before the store sees the idle start";
    case Moment::kWhileIdle:
      return "while idle";
    case Moment::kAfterTheReturn:
      return "after the return";
  }
  return "";
}

// What the rows hold after a day.
struct Outcome {
  std::int64_t active_seconds = 0;
  std::int64_t idle_seconds = 0;
  std::string overrun;  // the first row found ending after the present, or ""
};

class IdlePollClockStepsTest : public TrackerTest {
 protected:
  // The user's day: the editor in front from the start, input for kWork seconds, idleness for the
  // threshold and kIdleBeyond seconds more, input for kWork seconds, then the browser comes to
  // the front. A pass of the idle poll every second, a checkpoint pass every 60 s, each event
  // handled as it comes; the wall clock is set once by `step_ms` at `moment`, between passes.
  Outcome run_day(std::int64_t threshold_s, std::int64_t step_ms, Moment moment) {
    // One store for every day, emptied and opened afresh: a new one each would take most of the
    // time.
    testing::TestDatabase& store = store_;
    store.exec("DELETE FROM activity_intervals");
    FixedClock& clock = store.clock();
    clock.set(kNow);
    store.reopen();
    store.exec("PRAGMA synchronous = OFF");  // nothing here outlives a crash
    context_.clock = &clock;
    clear_last_sample();
    sampling_interrupted().store(false);
    desktop_.set_foreground(kEditor);
    desktop_.set_input_idle_ms(0);
    *idle_threshold().lock() = static_cast<std::uint64_t>(threshold_s);
    IdlePoll poll(context_, make_shared_cell<std::uint64_t>(threshold_s));

    const std::int64_t idle_found = kWork + threshold_s;
    const std::int64_t comes_back = idle_found + kIdleBeyond;
    const std::int64_t end = comes_back + kWork;
    const std::int64_t step_after = [&] {
      switch (moment) {
        case Moment::kWhileWorking:
          return std::int64_t{5};
        case Moment::kAfterTheLastInput:
          return kWork;
        case Moment::kAsTheThresholdRunsOut:
          return idle_found - 1;
        case Moment::kBeforeTheStoreSeesIt:
          return idle_found;
        case Moment::kWhileIdle:
          return idle_found + kIdleBeyond / 2;
        case Moment::kAfterTheReturn:
          return comes_back + 5;
      }
      return std::int64_t{0};
    }();

    Outcome outcome;
    std::int64_t stepped = 0;
    // No row may end after the present on the wall clock as it now stands, nor on the one before
    // the step, whose continuation holds the time before the store noticed a step back.
    const auto check_rows = [&] {
      const std::int64_t present = clock.now_ms() + std::max<std::int64_t>(0, -stepped);
      const std::int64_t last_end =
          store.query_int("SELECT COALESCE(MAX(end_time), 0) FROM activity_intervals");
      if (outcome.overrun.empty() && last_end > present) {
        outcome.overrun =
            "a row ends " + std::to_string(last_end - present) + " ms after the present";
      }
    };
    const auto deliver = [&] {
      while (auto event = channel_->try_receive()) {
        db::handle_tracker_event(store.db(), *event, cell_);
        check_rows();
      }
    };
    const auto step = [&] {
      clock.step_wall(step_ms);
      stepped = step_ms;
    };

    // The seconds where something happens: input, a step, the idle threshold running out, a
    // checkpoint. A pass at any other second finds what the pass before found and sends nothing,
    // so the clock moves over those at once.
    std::set<std::int64_t> seconds = {step_after, step_after + 1, idle_found - 1, idle_found,
                                      idle_found + 1};
    for (std::int64_t second = 1; second <= kWork + 1; ++second) seconds.insert(second);
    for (std::int64_t second = comes_back - 1; second <= end; ++second) seconds.insert(second);
    for (std::int64_t second = 60; second <= end; second += 60) seconds.insert(second);

    sample_window(context_, kEditor);
    deliver();
    std::int64_t last_input = 0;
    std::int64_t previous = 0;
    for (const std::int64_t second : seconds) {
      clock.advance((second - std::exchange(previous, second)) * kSecond);
      if (second <= kWork || second >= comes_back) last_input = second;
      desktop_.set_input_idle_ms(static_cast<std::uint32_t>((second - last_input) * kSecond));
      if (second == end) {
        desktop_.set_foreground(kBrowser);
        sample_window(context_, kBrowser);
      } else {
        poll.pass();
      }
      if (second == step_after && moment == Moment::kBeforeTheStoreSeesIt) step();
      deliver();
      if (second % 60 == 0) {
        db::checkpoint_pass(store.db());
        check_rows();
      }
      if (second == step_after && moment != Moment::kBeforeTheStoreSeesIt) step();
    }
    const auto sum = [&](bool idle) {
      return store.query_int(
          std::string("SELECT COALESCE(SUM(duration_seconds), 0) FROM activity_intervals "
                      "WHERE is_idle = ") +
          (idle ? "1" : "0"));
    };
    outcome.active_seconds = sum(false);
    outcome.idle_seconds = sum(true);
    return outcome;
  }

  testing::TestDatabase store_{kNow};
  AppHandleCell cell_;
};

// The idle poll back-dates its idle start on the wall clock it just read; the store took the
// stamp for one read before the step when it lay nearer the old wall time, and moved it again:
// with a +45 s step, 10 s of work was stored as 55 s ending 15 s ahead of the clock, and with a
// 300 s threshold and +400 s the idle period was lost. Whatever the step's size and sign and
// whenever it comes, the rows hold the work and the idle period that passed (an idle period of
// 20 minutes or more is not stored) and none ends after the present.
TEST_F(IdlePollClockStepsTest, RowsHoldTheWorkAndTheIdlePeriodWhateverTheStep) {
  const std::int64_t thresholds[] = {1, 300, 3600};
  const Moment moments[] = {
      Moment::kWhileWorking,         Moment::kAfterTheLastInput, Moment::kAsTheThresholdRunsOut,
      Moment::kBeforeTheStoreSeesIt, Moment::kWhileIdle,         Moment::kAfterTheReturn};
  for (const std::int64_t threshold_s : thresholds) {
    const std::int64_t t = threshold_s * kSecond;
    std::vector<std::int64_t> sizes = {
        3 * kSecond + 1, 45 * kSecond, t - kSecond,     t,      t + kSecond,
        2 * t - kSecond, 2 * t,        2 * t + kSecond, kHourMs};
    std::erase_if(sizes, [](std::int64_t size) { return size <= 3 * kSecond; });
    std::ranges::sort(sizes);
    sizes.erase(std::ranges::unique(sizes).begin(), sizes.end());
    const std::int64_t idle_s = threshold_s + kIdleBeyond;
    const std::int64_t expected_idle = idle_s < kLongestIdle ? idle_s : 0;
    for (const std::int64_t size : sizes) {
      for (const std::int64_t step_ms : {size, -size}) {
        for (const Moment moment : moments) {
          const Outcome outcome = run_day(threshold_s, step_ms, moment);
          const std::string label = "threshold " + std::to_string(threshold_s) + " s, step " +
                                    std::to_string(step_ms) + " ms " + name(moment);
          EXPECT_EQ(outcome.active_seconds, 2 * kWork) << label;
          EXPECT_EQ(outcome.idle_seconds, expected_idle) << label;
          EXPECT_EQ(outcome.overrun, "") << label;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorlane::tracker
