// Stored and received times may be any 64-bit value (a backup file or a damaged row can carry
// them). These used to overflow signed arithmetic in the writer, the consumer, the status and the
// lifetime overview, and a start time at the top of the range made the start-up's search for
// missing cache days loop forever. Each case runs under the sanitizers of the test build, which
// abort on any overflow; a hang is caught by the test's time-out.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "command_fixture.hpp"
#include "common/app_handle_cell.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/recording/tracker_event_consumer.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

class ExtremeTimesTest : public CommandFixture {
 public:
  // The cases below drive the fixture through a reference.
  using CommandFixture::call;
  using CommandFixture::db;
  using CommandFixture::open_editor_interval;
  using CommandFixture::store_;

  void store_row(std::int64_t start, std::int64_t end, std::int64_t seconds) {
    testing::TestRow row;
    row.start_time = start;
    row.end_time = end;
    row.duration_seconds = seconds;
    row.app_name = "Code";
    (void)testing::insert_row(*db().conn->lock(), row);
  }
  void event(const tracker::TrackerEvent& e) { db::handle_tracker_event(db(), e, no_page_); }
  void close_at(std::int64_t now) {
    std::lock_guard events(*db().event_lock);
    db::finalize_current_interval(db(), now, "shutdown");
  }
  // Every report and the status, over the widest window the arguments allow.
  void expect_reports_answer() {
    const std::string whole = R"("startMs":-9223372036854775808,"endMs":9223372036854775807)";
    const std::string day =
        R"({"date_str":"2026-03-10","day_label":"Tue","start_ms":-9223372036854775808,)"
        R"("end_ms":9223372036854775807})";
    const std::pair<const char*, std::string> calls[] = {
        {"get_current_status", "{}"},
        {"get_dashboard_summary", "{" + whole + "}"},
        {"get_day_timeline", "{" + whole + "}"},
        {"get_recent_activities", "{}"},
        {"get_periodic_report", "{" + whole + R"(,"days":[)" + day + "]}"},
        {"get_lifetime_overview", "{}"},
        {"get_available_devices", "{}"},
        {"get_earliest_timestamp", "{}"},
        {"export_csv_data", "{}"},
    };
    for (const auto& [command, args] : calls) {
      EXPECT_TRUE(call(command, args).starts_with(R"({"ok":)")) << command;
    }
  }

  AppHandleCell no_page_;
};

TEST_F(ExtremeTimesTest, ExtremeTimesNeitherOverflowNorHang) {
  struct Case {
    const char* label;
    std::function<void(ExtremeTimesTest&)> run;
  };
  const Case cases[] = {
      {"a merge check against a stored end of -2^63",
       [](ExtremeTimesTest& t) {
         t.store_row(0, kMin, 1);
         db::ActivityInterval next = editor_interval(kNow);
         next.end_time = kNow + 5000;
         next.duration_seconds = 5;
         EXPECT_TRUE(db::insert_or_merge_interval(*t.db().conn, next));
       }},
      {"closing an interval opened at -2^63",
       [](ExtremeTimesTest& t) {
         t.open_editor_interval(kMin);
         t.close_at(kMax);
       }},
      {"checkpointing an interval opened at -2^63, twice",
       [](ExtremeTimesTest& t) {
         t.open_editor_interval(kMin);
         t.store_.clock().set(kMax);
         db::checkpoint_pass(t.db());
         t.store_.clock().set(kMax);
         db::checkpoint_pass(t.db());
         t.close_at(kMax);
       }},
      {"the status of an interval opened at -2^63",
       [](ExtremeTimesTest& t) {
         t.open_editor_interval(kMin);
         EXPECT_NE(t.call("get_current_status").find(R"("elapsed_seconds":9223372036854775)"),
                   std::string::npos);
       }},
      {"idle ended after an idle start at -2^63",
       [](ExtremeTimesTest& t) {
         t.event(tracker::IdleStarted{kMin});
         t.event(tracker::IdleEnded{kMax});
         t.event(tracker::IdleStarted{kMax});
         t.event(tracker::IdleEnded{kMin});
       }},
      {"samples at both ends of the range",
       [](ExtremeTimesTest& t) {
         t.event(tracker::Sample{"code", "a", "normal", kMin, 1});
         t.event(tracker::Sample{"firefox", "b - Mozilla Firefox", "normal", kMax, 1});
         t.event(tracker::Away{"screen_locked", kMin});
       }},
      {"the lifetime overview with the clock at the top of the range",
       [](ExtremeTimesTest& t) {
         t.open_editor_interval(kMax - 10'000);
         t.store_.clock().set(kMax);
         EXPECT_TRUE(t.call("get_lifetime_overview").starts_with(R"({"ok":)"));
         t.store_.clock().set(kMin);
         EXPECT_TRUE(t.call("get_lifetime_overview").starts_with(R"({"ok":)"));
       }},
      {"stored rows at both ends of the range",
       [](ExtremeTimesTest& t) {
         t.store_row(kMax, kMax, kMax);
         t.store_row(kMin, kMax, kMax);
         t.store_row(1, kMax, 5);
         t.store_row(kNow - 86'400'000, kMin, kMin);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ExtremeTimesTest& t = *this;
    (void)call("clear_all_data");
    *db().current_interval->lock() = std::nullopt;
    store_.clock().set(kNow);
    c.run(t);
    store_.clock().set(kNow);
    // The start-up's fill of missing days passes, and every report answers.
    EXPECT_TRUE(db::fill_missing_daily_caches(*db().conn, store_.clock()));
    expect_reports_answer();
  }
}

// A start time at the top of the range is not a day: the fill skips it and still builds the
// ordinary past day before it.
TEST_F(ExtremeTimesTest, DaysBeyondTheCalendarAreSkippedByTheFill) {
  store_row(kNow - 86'400'000, kNow - 86'400'000 + 60'000, 60);
  store_row(kMax, kMax, 1);
  store_row(253'402'300'799'999, 253'402'300'799'999, 1);  // 9999-12-31T23:59:59.999Z
  ASSERT_TRUE(db::fill_missing_daily_caches(*db().conn, store_.clock()));
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM daily_summary_cache"), 1);
  EXPECT_EQ(store_.query_int("SELECT active_seconds FROM daily_summary_cache"), 60);
}

}  // namespace
}  // namespace quorlane::commands
