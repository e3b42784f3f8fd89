// Reads that race a checkpoint or a clear of all data answer the state before it or the state
// after it: the stored rows, the bound they are sought by and the open interval's live part of
// one moment. The reads go through the command table as the page sends them: the dashboard on
// the reading worker's own connection, the periodic report and the overview on the store's.
#include <gtest/gtest.h>

#include <functional>
#include <semaphore>
#include <set>
#include <string>
#include <thread>

#include "command_fixture.hpp"
#include "common/json_reader.hpp"
#include "db/intervals/recorded_data.hpp"
#include "db/recording/interval_writer.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

// 2026-03-10 00:00 UTC, the day of the fixture's clock, and one hour.
constexpr std::int64_t kDay = 1773100800000;
constexpr std::int64_t kHour = 3'600'000;
// Enough rounds for the faults to have shown in a few of them; each takes milliseconds.
constexpr int kRounds = 120;

class ReadWorkerTest : public CommandFixture {
 protected:
  // The active seconds a report of today answers: the overview's, the periodic report's or the
  // dashboard's, in turn by round.
  std::int64_t active_seconds_read(int round) {
    const std::string today =
        std::to_string(kDay) + R"(,"endMs":)" + std::to_string(kDay + 24 * kHour - 1);
    std::string answer;
    const char* key = "total_active_seconds";
    switch (round % 3) {
      case 0:
        answer = call("get_lifetime_overview");
        break;
      case 1:
        answer = call("get_periodic_report",
                      R"({"startMs":)" + today +
                          R"(,"days":[{"date_str":"2026-03-10","day_label":"Tue","start_ms":)" +
                          std::to_string(kDay) + R"(,"end_ms":)" +
                          std::to_string(kDay + 24 * kHour - 1) + "}]}");
        break;
      default:
        answer = call("get_dashboard_summary", R"({"startMs":)" + today + "}");
    }
    auto frame = json::parse_strict(answer);
    EXPECT_TRUE(frame) << answer;
    const json::Value* ok = frame ? json::find_member(*frame, "ok") : nullptr;
    if (ok == nullptr) {
      ADD_FAILURE() << answer;
      return -1;
    }
    if (const json::Value* summary = json::find_member(*ok, "summary")) ok = summary;
    return json::find_member(*ok, key)->get<std::int64_t>();
  }

  // Runs `write` on the writing thread while a report of today is read.
  std::int64_t read_beside(int round, std::function<void()> write) {
    write_ = std::move(write);
    go_.release();
    const std::int64_t seconds = active_seconds_read(round);
    done_.acquire();
    return seconds;
  }

 private:
  // One thread for every round's write: starting a thread each round would cost more than the
  // round itself on a loaded machine.
  std::function<void()> write_;
  std::binary_semaphore go_{0};
  std::binary_semaphore done_{0};
  std::jthread writer_{[this](const std::stop_token& stop) {
    for (;;) {
      go_.acquire();
      if (stop.stop_requested()) return;
      write_();
      done_.release();
    }
  }};

 public:
  ~ReadWorkerTest() override {
    writer_.request_stop();
    go_.release();
  }
};

// A checkpoint moves the open interval's seconds into its row: a read beside it used to count
// them in both now and then.
TEST_F(ReadWorkerTest, ReadsBesideACheckpointCountEverySecondOnce) {
  const std::int64_t start = kNow;
  open_editor_interval(start);
  for (int round = 1; round <= kRounds; ++round) {
    store_.clock().set(start + round * 60'000LL);
    const std::int64_t seconds = read_beside(round, [&] { db::checkpoint_pass(db()); });
    ASSERT_EQ(seconds, round * 60) << "round " << round;
  }
}

// Clearing all data empties the rows, resets the bound they are sought by and restarts the open
// interval: a read beside it sees all of that or none of it. It used to take its rows from before
// the clear and the bound from after it, and lose the row that started the evening before.
TEST_F(ReadWorkerTest, ReadsBesideAClearSeeAllOfItOrNone) {
  const std::int64_t now = kDay + 4 * kHour;
  store_.clock().set(now);
  for (int round = 0; round < kRounds; ++round) {
    {
      auto conn = db().conn->lock();
      testing::insert_row(*conn, testing::span_row(kDay - 2 * kHour, 7800, "Night", "Core Work"));
      testing::insert_row(*conn, testing::span_row(kDay + kHour, 7200, "Day", "Core Work"));
    }
    open_editor_interval(now - 300'000);
    db().checkpoint->lock()->stored = false;
    const std::int64_t seconds =
        read_beside(round, [&] { ASSERT_TRUE(db::clear_recorded_data(db())); });
    // The overview adds the evening before, cached when it reads.
    const std::set<std::int64_t> states = round % 3 == 0
                                              ? std::set<std::int64_t>{0, 7199 + 600 + 7200 + 300}
                                              : std::set<std::int64_t>{0, 600 + 7200 + 300};
    ASSERT_TRUE(states.contains(seconds)) << "round " << round << ": " << seconds;
  }
}

}  // namespace
}  // namespace quorlane::commands
