/*
 * Checks the read-only commands (current status, settings, profile and earliest timestamp) through
 * the fixture's call helper. Each test sets the shared state a command reads, such as the locked
 * interval, idle and pause slots, stored setting texts or interval rows, and then compares the
 * exact answer frame. Field order, number formatting and fallbacks are therefore all pinned down.
 * Cases run one after another in a single fixture, so a later case overwrites what an earlier one
 * set.
 */
#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "db/settings/settings.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

using StatusCommandsTest = CommandFixture;

// With no open interval the answer reports a placeholder app, or "Away / Idle" when an idle start
// is set, with elapsed_seconds 0. An interval opened 1900 ms ago gives 1, since elapsed time is
// cut to whole seconds. One starting 5 s ahead gives 0, not a negative count.
TEST_F(StatusCommandsTest, CurrentStatusFollowsTheOpenIntervalAndIdleStart) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> open_start;
    bool idle;
    bool paused;
    const char* expected;
  };
  const Case cases[] = {
      {"fresh start", std::nullopt, false, false,
       R"({"ok":{"app_name":"Tracking Started","window_title":"","site_domain":null,)"
       R"("category":"System","is_idle":false,"is_paused":false,"elapsed_seconds":0,)"
       R"("current_idle_seconds":4}})"},
      {"paused", std::nullopt, false, true,
       R"({"ok":{"app_name":"Tracking Started","window_title":"","site_domain":null,)"
       R"("category":"System","is_idle":false,"is_paused":true,"elapsed_seconds":0,)"
       R"("current_idle_seconds":4}})"},
      {"away", std::nullopt, true, false,
       R"({"ok":{"app_name":"Away / Idle","window_title":"","site_domain":null,)"
       R"("category":"Idle","is_idle":true,"is_paused":false,"elapsed_seconds":0,)"
       R"("current_idle_seconds":4}})"},
      {"open 1.9 s", kNow - 1900, false, false,
       R"({"ok":{"app_name":"Code","window_title":"main.cpp \"x\"","site_domain":"github.com",)"
       R"("category":"Core Work","is_idle":false,"is_paused":false,"elapsed_seconds":1,)"
       R"("current_idle_seconds":4}})"},
      {"open in the future", kNow + 5000, false, false,
       R"({"ok":{"app_name":"Code","window_title":"main.cpp \"x\"","site_domain":"github.com",)"
       R"("category":"Core Work","is_idle":false,"is_paused":false,"elapsed_seconds":0,)"
       R"("current_idle_seconds":4}})"},
  };
  // 4999 ms of input idleness answers as 4 in current_idle_seconds, again rounded down.
  desktop_.set_input_idle_ms(4999);
  // Each case writes all three slots, so nothing set by the previous case carries over.
  for (const auto& c : cases) {
    *db().current_interval->lock() =
        c.open_start ? std::optional(editor_interval(*c.open_start)) : std::nullopt;
    *db().idle_start->lock() = c.idle ? std::optional<std::int64_t>(kNow - 60000) : std::nullopt;
    *db().paused->lock() = c.paused;
    EXPECT_EQ(call("get_current_status"), c.expected) << c.name;
  }
  // Without an input idle reading, current_idle_seconds falls back to 0.
  desktop_.set_input_idle_ms(std::nullopt);
  EXPECT_TRUE(call("get_current_status").ends_with(R"("current_idle_seconds":0}})"));
}

TEST_F(StatusCommandsTest, SettingsSnapshotReadsStoredTextsAndDefaults) {
  EXPECT_EQ(call("get_settings"),
            R"({"ok":{"idle_threshold_seconds":30,"autostart":false,"language":"en",)"
            R"("theme":"system","palette":"default"}})");
  struct Case {
    const char* stored;
    std::uint64_t expected;
  };
  // Only a text made wholly of digits, with at most a leading plus, is read. A trailing space, a
  // minus sign, an empty or bare-plus text, and 2^64, which overflows the unsigned value, all fall
  // back to the default 30.
  const Case cases[] = {{"+45", 45},
                        {"0", 0},
                        {"45 ", 30},
                        {"-1", 30},
                        {"", 30},
                        {"+", 30},
                        {"18446744073709551616", 30}};
  for (const auto& c : cases) {
    ASSERT_TRUE(db::set_setting(*db().conn, "idle_threshold_seconds", c.stored));
    EXPECT_TRUE(
        call("get_settings")
            .starts_with(R"({"ok":{"idle_threshold_seconds":)" + std::to_string(c.expected) + ","))
        << c.stored;
  }
  // autostart is read from the fake, not the settings table. The theme saved with an escaped é
  // comes back as its raw UTF-8 bytes C3 A9.
  ASSERT_TRUE(autostart_.set_enabled(true));
  EXPECT_EQ(error_of("save_theme", R"({"theme":"dark \u00e9"})"), "ok:null");
  EXPECT_TRUE(call("get_settings")
                  .ends_with(R"("autostart":true,"language":"en",)"
                             "\"theme\":\"dark \xC3\xA9\",\"palette\":\"default\"}}"));
}

TEST_F(StatusCommandsTest, ProfileReadsItsTargetWithTheUsualDecimalSyntax) {
  EXPECT_EQ(call("get_profile"),
            R"({"ok":{"name":"","role":"","company":"","bio":"","avatar_base64":"",)"
            R"("daily_target_hours":6.0}})");
  struct Case {
    const char* stored;
    const char* expected;
  };
  // Only a decimal point is accepted, together with exponents and a leading sign, and whole
  // numbers print with .0. "7,5", surrounding spaces, hex, "+-1" and "nan(1)" fall back to 6.0.
  // NaN, the infinities and 1e400, which overflows to infinity, are read but printed as null, and
  // 1e-400 underflows to 0.0.
  const Case cases[] = {{"7.5", "7.5"},     {"+8", "8.0"},        {"-2e1", "-20.0"},
                        {".5", "0.5"},      {"7,5", "6.0"},       {" 7.5", "6.0"},
                        {"7.5 ", "6.0"},    {"", "6.0"},          {"inf", "null"},
                        {"NaN", "null"},    {"+-1", "6.0"},       {"0x10", "6.0"},
                        {"nan(1)", "6.0"},  {"Infinity", "null"}, {"1e400", "null"},
                        {"-1e400", "null"}, {"1e-400", "0.0"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(db::set_setting(*db().conn, "profile_daily_target_hours", c.stored));
    EXPECT_TRUE(
        call("get_profile").ends_with(std::string(R"("daily_target_hours":)") + c.expected + "}}"))
        << c.stored;
  }
}

TEST_F(StatusCommandsTest, EarliestTimestampIgnoresRowsWithoutAPositiveStart) {
  // An empty table answers null rather than an error.
  EXPECT_EQ(call("get_earliest_timestamp"), R"({"ok":null})");
  const auto insert = [&](std::int64_t start) {
    testing::insert_row(*db().conn->lock(), testing::span_row(start, 1, "A", "Other"));
  };
  // Starts of 0 and below are skipped, so these two rows alone still give null.
  insert(0);
  insert(-5000);
  EXPECT_EQ(call("get_earliest_timestamp"), R"({"ok":null})");
  insert(kNow);
  insert(kNow - 7000);
  // The smallest positive start wins: kNow - 7000 is 1773143993000.
  EXPECT_EQ(call("get_earliest_timestamp"), R"({"ok":1773143993000})");
  store_.exec("DROP TABLE activity_intervals");
  // A database failure comes back as an err frame carrying SQLite's own message.
  EXPECT_EQ(call("get_earliest_timestamp"), R"({"err":"no such table: activity_intervals"})");
}

}  // namespace
}  // namespace quorlane::commands
