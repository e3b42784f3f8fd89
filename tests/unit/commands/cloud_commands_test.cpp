// The cloud-drive commands through the program's table: the three settings commands at once,
// and the upload and restore as tasks against a fake provider on 127.0.0.1.
#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "db/settings/settings.hpp"
#include "support/fake_provider.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

using testing::FakeProvider;

// Runs the shared fixture with its cloud endpoints moved onto a local fake provider, so that
// upload and restore reach a server the test controls and can inspect.
class CloudCommandsTest : public CommandFixture {
 protected:
  CloudCommandsTest() {
    cloud_.endpoints = google_drive::endpoints_at(provider_.base_url());
    // Replaces the fixture's handler with one that leaves out the shutdown callback and the
    // reading worker, and runs tasks on this class's own runtime instead of the fixture's shared
    // one.
    shell_.set_command_handler([this](shell::CommandRequest& request) {
      return invoke_handler(request, CommandEnv{&platform_, &runtime(), &cloud_, {}});
    });
  }
  // Idle runtime threads wait forever, so the runtime lives as long as the process.
  static TaskRuntime& runtime() {
    static TaskRuntime& tasks = *new TaskRuntime;
    return tasks;
  }
  void store(std::string_view key, std::string_view value) {
    ASSERT_TRUE(db::set_setting(*db().conn, key, value));
  }
  std::string setting(std::string_view key) { return db::get_setting(*db().conn, key, "<none>"); }

  FakeProvider provider_;
};

// A null clientId leaves the client id unset and a padded one is stored untrimmed. An empty one is
// stored, but the status reports it as a null client_id.
TEST_F(CloudCommandsTest, SaveSettingsStoresTextsAsReceived) {
  EXPECT_EQ(call("google_save_settings", R"({"clientId":null,"backupSchedule":"hourly"})"),
            R"({"ok":null})");
  EXPECT_EQ(setting("google_client_id"), "<none>");
  EXPECT_EQ(setting("google_backup_schedule"), "hourly");
  EXPECT_EQ(call("google_save_settings", R"({"clientId":" mine ","backupSchedule":"daily"})"),
            R"({"ok":null})");
  EXPECT_EQ(setting("google_client_id"), " mine ");
  EXPECT_EQ(call("google_save_settings", R"({"clientId":"","backupSchedule":"weekly"})"),
            R"({"ok":null})");
  EXPECT_EQ(call("google_get_status"),
            R"({"ok":{"is_connected":false,"user_email":null,"user_name":null,)"
            R"("user_picture":null,"backup_schedule":"weekly","last_backup_time":null,)"
            R"("client_id":null}})");

  // Counts the rows first, so the two rejected calls below can be shown to write nothing, not even
  // the well-formed clientId sent with the missing schedule.
  const auto rows = settings_rows();
  EXPECT_EQ(error_of("google_save_settings", R"({"clientId":"x"})"),
            "invalid args `backupSchedule` for command `google_save_settings`: command "
            "google_save_settings missing required key backupSchedule");
  EXPECT_EQ(error_of("google_save_settings", R"({"clientId":5,"backupSchedule":"off"})"),
            "invalid args `clientId` for command `google_save_settings`: invalid type: integer "
            "`5`, expected a string");
  EXPECT_EQ(settings_rows(), rows);
  EXPECT_EQ(setting("google_backup_schedule"), "weekly");
}

// Disconnecting blanks the five account keys but keeps the client id, the backup schedule and the
// last backup time, and it sends nothing to the provider.
TEST_F(CloudCommandsTest, DisconnectForgetsTheAccountOnly) {
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{{"google_refresh_token", "r"},
                                                        {"google_user_email", "a@b.c"},
                                                        {"google_user_name", "Ann"},
                                                        {"google_user_picture", "p"},
                                                        {"google_client_secret", "s"},
                                                        {"google_client_id", "cid"},
                                                        {"google_backup_schedule", "daily"},
                                                        {"google_last_backup_time", "5"}}) {
    store(key, value);
  }
  EXPECT_EQ(call("google_disconnect"), R"({"ok":null})");
  EXPECT_EQ(call("google_get_status"),
            R"({"ok":{"is_connected":false,"user_email":null,"user_name":null,)"
            R"("user_picture":null,"backup_schedule":"daily","last_backup_time":5,)"
            R"("client_id":"cid"}})");
  for (const char* key : {"google_refresh_token", "google_user_email", "google_user_name",
                          "google_user_picture", "google_client_secret"}) {
    EXPECT_EQ(setting(key), "") << key;
  }
  // A second disconnect, with nothing left to forget, still succeeds.
  EXPECT_EQ(call("google_disconnect"), R"({"ok":null})");
  EXPECT_TRUE(provider_.requests().empty());
}

TEST_F(CloudCommandsTest, BackupNowAndRestoreRunAsTasks) {
  // With no refresh token stored, both tasks fail and no request reaches the provider.
  EXPECT_EQ(call_task("google_backup_now"), R"({"err":"Chua dang nhap tai khoan Google Drive"})");
  EXPECT_EQ(call_task("google_restore_latest"),
            R"({"err":"Chưa đăng nhập tài khoản Google Drive"})");

  store("google_refresh_token", "refresh-1");
  (void)testing::insert_row(*db().conn->lock(),
                            testing::span_row(kNow - 120'000, 60, "Editor", "Core Work"));
  // With a token and one row, the uploaded file is named from the fixture's fixed clock kNow.
  EXPECT_EQ(call_task("google_backup_now"), R"({"ok":"quorlane_backup_20260310_120000.qlbak"})");
  // Restoring the backup just uploaded finds its one record already present, so it counts as a
  // skipped duplicate and nothing is imported.
  const std::string restored = call_task("google_restore_latest");
  EXPECT_TRUE(restored.starts_with(
      R"({"ok":{"total_records":1,"imported_count":0,"skipped_duplicates":1,)"))
      << restored;
  // A non-string customClientId is rejected while the arguments are read, with the same text an
  // immediate command would give.
  EXPECT_EQ(call_task("google_start_auth", R"({"customClientId":1})"),
            R"({"err":"invalid args `customClientId` for command `google_start_auth`: invalid )"
            R"(type: integer `1`, expected a string"})");
}

}  // namespace
}  // namespace quorlane::commands
