/*
 * Drives toggle_tracking and the settings-saving commands through the command fixture. It checks
 * their effects on the open interval, idle start and checkpoint slots, on the rows written to the
 * store, on stored setting texts, on the tracker's threshold and on the autostart fake. Pausing
 * closes and stores the open interval, and resuming behaves differently depending on whether
 * tracking was paused. An enterprise file can forbid pausing. A failing settings write stops
 * save_settings at that step: earlier steps stay done and later ones are never run.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "command_fixture.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/settings/settings.hpp"

namespace quorlane::commands {
namespace {

class TrackingCommandsTest : public CommandFixture {
 protected:
  // Writes the enterprise file that the pause check reads, under the fake local app data folder;
  // only allow_pause varies between calls.
  void write_enterprise(bool allow_pause) {
    std::filesystem::create_directories(store_.folders().local_app_data().value() / "Quorlane");
    std::ofstream(store_.folders().local_app_data().value() / "Quorlane" / "enterprise.json")
        << R"({"server_url":"https://org","employee_token":"t","organization_name":"O",)"
        << R"("allow_pause":)" << (allow_pause ? "true" : "false") << "}";
  }
  std::string setting(std::string_view key) { return db::get_setting(*db().conn, key, "<none>"); }
};

TEST_F(TrackingCommandsTest, PauseClosesTheIntervalOnceAndResumeDropsWhatIsOpen) {
  open_editor_interval(kNow - 10'000);
  *db().idle_start->lock() = kNow - 20'000;
  // The interval was opened 10 s before the fixed clock, so it is stored with duration 10 and end
  // reason "paused", and both the open interval and the idle start are cleared. The answer echoes
  // the new paused state.
  EXPECT_EQ(call("toggle_tracking", R"({"paused":true})"), R"({"ok":true})");
  auto rows = store_.intervals();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].end_reason, "paused");
  EXPECT_EQ(rows[0].duration_seconds, 10);
  EXPECT_FALSE(db().current_interval->lock()->has_value());
  EXPECT_FALSE(db().idle_start->lock()->has_value());

  // Pausing again writes nothing but still forgets an idle start.
  open_editor_interval(kNow - 5'000);
  *db().idle_start->lock() = kNow;
  EXPECT_EQ(call("toggle_tracking", R"({"paused":true})"), R"({"ok":true})");
  EXPECT_EQ(store_.intervals().size(), 1u);
  EXPECT_FALSE(db().idle_start->lock()->has_value());

  // When resuming from pause, a checkpoint flag left over is dropped together with the open
  // interval, and nothing is stored for either.
  db().checkpoint->lock()->stored = true;
  EXPECT_EQ(call("toggle_tracking", R"({"paused":false})"), R"({"ok":false})");
  EXPECT_FALSE(db().current_interval->lock()->has_value());
  EXPECT_FALSE(db().checkpoint->lock()->stored);
  // A second resume changes nothing and still writes no row.
  EXPECT_EQ(call("toggle_tracking", R"({"paused":false})"), R"({"ok":false})");
  EXPECT_EQ(store_.intervals().size(), 1u);
}

// Resuming while recording already ran threw the open interval away: 200 s in one window,
// checkpointed at 60 s and resumed at 110 s, were stored as 60 s.
TEST_F(TrackingCommandsTest, ResumingWhileRecordingKeepsTheOpenIntervalAndItsCheckpoint) {
  // Tracking is not paused here, so the resume below must leave recording untouched.
  open_editor_interval(kNow);
  store_.clock().advance(60'000);
  db::checkpoint_pass(db());
  ASSERT_TRUE(db().checkpoint->lock()->stored);
  store_.clock().advance(50'000);
  // Resuming 50 s after the checkpoint keeps both the open interval and its stored checkpoint.
  EXPECT_EQ(call("toggle_tracking", R"({"paused":false})"), R"({"ok":false})");
  EXPECT_TRUE(db().current_interval->lock()->has_value());
  EXPECT_TRUE(db().checkpoint->lock()->stored);

  store_.clock().advance(90'000);
  EXPECT_EQ(call("toggle_tracking", R"({"paused":true})"), R"({"ok":true})");
  const auto rows = store_.intervals();
  // The pause finishes the checkpointed row instead of adding a second one: a single row of 60 +
  // 50 + 90 = 200 s, ending at kNow + 200000.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].duration_seconds, 200);
  EXPECT_EQ(rows[0].end_time, kNow + 200'000);
  EXPECT_EQ(rows[0].end_reason, "paused");
}

TEST_F(TrackingCommandsTest, EnterpriseWithoutPausePermissionRefusesOnlyPausing) {
  write_enterprise(false);
  open_editor_interval(kNow - 10'000);
  // A refused pause keeps the interval open and writes nothing, while resuming is still answered
  // normally.
  EXPECT_EQ(call("toggle_tracking", R"({"paused":true})"),
            R"({"err":"Tracking cannot be paused in Enterprise Mode"})");
  EXPECT_TRUE(db().current_interval->lock()->has_value());
  EXPECT_TRUE(store_.intervals().empty());
  EXPECT_EQ(call("toggle_tracking", R"({"paused":false})"), R"({"ok":false})");

  // The file is read again by this later call, so allowing pause takes effect without rebuilding
  // the fixture.
  write_enterprise(true);
  EXPECT_EQ(call("toggle_tracking", R"({"paused":true})"), R"({"ok":true})");
}

TEST_F(TrackingCommandsTest, SaveSettingsStoresThresholdEverywhereAndOnlyGivenTexts) {
  ASSERT_TRUE(db::set_setting(*db().conn, "language", "vi"));
  // Threshold 0 is accepted and reaches the stored setting, the state's tracker copy and the
  // tracker's global. A missing language keeps the stored "vi", an empty theme is stored as empty,
  // and a null palette writes nothing.
  EXPECT_EQ(call("save_settings", R"({"idleThresholdSeconds":0,"autostart":true,"theme":"",)"
                                  R"("palette":null})"),
            R"({"ok":null})");
  EXPECT_EQ(setting("idle_threshold_seconds"), "0");
  EXPECT_EQ(*state().tracker.idle_threshold_seconds->lock(), 0u);
  EXPECT_EQ(*tracker::idle_threshold().lock(), 0u);
  EXPECT_TRUE(autostart_.is_enabled());
  EXPECT_EQ(setting("language"), "vi");
  EXPECT_EQ(setting("theme"), "");
  EXPECT_EQ(setting("palette"), "<none>");

  // The largest 64-bit unsigned value is accepted as a threshold and stored as its full decimal
  // text.
  EXPECT_EQ(call("save_settings", R"({"idleThresholdSeconds":18446744073709551615,)"
                                  R"("autostart":false,"language":"en"})"),
            R"({"ok":null})");
  EXPECT_EQ(setting("idle_threshold_seconds"), "18446744073709551615");
  EXPECT_FALSE(autostart_.is_enabled());
  EXPECT_EQ(setting("language"), "en");
}

TEST_F(TrackingCommandsTest, AutostartFailureIsOnlyAWarning) {
  // A failing autostart change only prints a warning to stderr; the call still answers ok and the
  // threshold is saved.
  autostart_.fail_with("Failed to write autostart entry: Permission denied (os error 13)");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(call("save_settings", R"({"idleThresholdSeconds":45,"autostart":true})"),
            R"({"ok":null})");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning: failed to set autostart: Failed to write autostart entry: Permission denied "
            "(os error 13)\n");
  EXPECT_EQ(setting("idle_threshold_seconds"), "45");
}

TEST_F(TrackingCommandsTest, FailedWritesStopTheCallWhereTheyHappen) {
  // The trigger aborts any insert of the theme key, so only that write fails, with SQLite's
  // message.
  store_.exec(
      "CREATE TRIGGER refuse_theme BEFORE INSERT ON app_settings WHEN NEW.key = 'theme' "
      "BEGIN SELECT RAISE(ABORT, 'theme refused'); END");
  EXPECT_EQ(call("save_settings", R"({"idleThresholdSeconds":45,"autostart":false,)"
                                  R"("language":"fr","theme":"dark","palette":"ocean"})"),
            R"({"err":"theme refused"})");
  // Language is written before theme and palette after it, so the aborted call keeps "fr" but
  // stores no palette. Separate save commands for the other keys still succeed.
  EXPECT_EQ(setting("language"), "fr");
  EXPECT_EQ(setting("palette"), "<none>");
  EXPECT_EQ(call("save_language", R"({"language":"de"})"), R"({"ok":null})");
  EXPECT_EQ(call("save_palette", R"({"palette":"forest"})"), R"({"ok":null})");
  EXPECT_EQ(setting("palette"), "forest");
  EXPECT_EQ(call("save_theme", R"({"theme":"light"})"), R"({"err":"theme refused"})");

  store_.exec("DROP TABLE app_settings");
  EXPECT_EQ(call("save_settings", R"({"idleThresholdSeconds":5,"autostart":true})"),
            R"({"err":"no such table: app_settings"})");
  // The threshold is still 45, as the first call left it, and autostart stays off. This call
  // failed before changing either, even though it asked for 5 and for autostart on.
  EXPECT_EQ(*state().tracker.idle_threshold_seconds->lock(), 45u);
  EXPECT_FALSE(autostart_.is_enabled());
}

}  // namespace
}  // namespace quorlane::commands
