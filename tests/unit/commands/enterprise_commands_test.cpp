/*
 * Exercises the enterprise commands against an enterprise.json file in the store's local app data
 * folder, which the helper writes with exactly the text given. The status is checked with no file,
 * a valid file, an unusable token and an oversized file. Enrolment, sync outside enterprise mode,
 * and clearing data while enrolled and after the file is removed are covered too.
 */
#include <fstream>

#include "command_fixture.hpp"
#include "common/json_reader.hpp"
#include "db/settings/settings.hpp"
#include "support/interval_rows.hpp"

namespace quorlane::commands {
namespace {

namespace fs = std::filesystem;

class EnterpriseCommandsTest : public CommandFixture {
 protected:
  fs::path config_path() const {
    return store_.folders().local_app_data().value() / "Quorlane" / "enterprise.json";
  }
  // Creates the folder and writes the text unchecked, so tests can enrol with malformed or
  // oversized content.
  void enrol(std::string_view json) {
    fs::create_directories(config_path().parent_path());
    std::ofstream(config_path()) << json;
  }
};

// With no file, the defaults apply, and the one inserted row counts as pending.
TEST_F(EnterpriseCommandsTest, StatusNotEnrolled) {
  testing::insert_row(*db().conn->lock(), testing::span_row(kNow - 5000, 1, "Editor", "Core Work"));
  EXPECT_EQ(call("get_enterprise_status"),
            R"({"ok":{"is_enrolled":false,"organization_name":null,"server_url":null,)"
            R"("employee_token_masked":null,"last_sync_time":null,"pending_count":1,)"
            R"("allow_pause":true,"sync_interval_seconds":300}})");
}

TEST_F(EnterpriseCommandsTest, StatusEnrolled) {
  // The token abcdefg is masked to its first three and last three characters, abc***efg. The file
  // has no pause setting, and allow_pause reads false.
  enrol(
      R"({"server_url":"https://org.example/","employee_token":"abcdefg","organization_name":"Acme","sync_interval_seconds":60})");
  ASSERT_TRUE(db::set_setting(*db().conn, "enterprise_last_sync_time", "1773143000000"));
  const auto open = testing::insert_row(*db().conn->lock(),
                                        testing::span_row(kNow - 5000, 1, "Editor", "Core Work"));
  *db().checkpoint->lock() = db::CheckpointState{true, open, 1};
  EXPECT_EQ(call("get_enterprise_status"),
            R"({"ok":{"is_enrolled":true,"organization_name":"Acme",)"
            R"("server_url":"https://org.example/","employee_token_masked":"abc***efg",)"
            R"("last_sync_time":1773143000000,"pending_count":0,"allow_pause":false,)"
            R"("sync_interval_seconds":60}})");
}

// A token with a control character showed as enrolled while every upload was refused, and an
// oversized file as plainly not enrolled: the status says why.
TEST_F(EnterpriseCommandsTest, StatusSaysWhyTheConfigurationDoesNotWork) {
  // A token with a control character still counts as enrolled and is masked as usual, but the
  // status adds a problem text explaining that uploads are refused.
  enrol(
      R"({"server_url":"https://org","employee_token":"tok\u0007ens","organization_name":"Acme"})");
  EXPECT_EQ(call("get_enterprise_status"),
            R"({"ok":{"is_enrolled":true,"organization_name":"Acme","server_url":"https://org",)"
            R"("employee_token_masked":"tok***ens","last_sync_time":null,"pending_count":0,)"
            R"("allow_pause":false,"sync_interval_seconds":300,)"
            R"("problem":"Uploads are refused: the employee token holds a control character"}})");

  // Valid JSON followed by 1,048,576 spaces exceeds 1 MiB, so the file is ignored as if absent,
  // and the problem text names its path.
  enrol(R"({"server_url":"https://org","employee_token":"token","organization_name":"Acme"})" +
        std::string(std::size_t{1} << 20, ' '));
  EXPECT_EQ(call("get_enterprise_status"),
            R"({"ok":{"is_enrolled":false,"organization_name":null,"server_url":null,)"
            R"("employee_token_masked":null,"last_sync_time":null,"pending_count":0,)"
            R"("allow_pause":true,"sync_interval_seconds":300,)"
            R"("problem":"The enterprise configuration )" +
                config_path().string() + R"( is larger than 1 MiB and is not used"}})");
}

TEST_F(EnterpriseCommandsTest, EnrolWritesExactlyWhatItIsGiven) {
  // A non-boolean allowPause is rejected, and the later valid call shows that this rejection did
  // not keep it from writing.
  EXPECT_EQ(
      error_of("enterprise_enroll",
               R"({"serverUrl":"https://x/","token":"","organizationName":"O","allowPause":1})"),
      "invalid args `allowPause` for command `enterprise_enroll`: invalid type: integer `1`, "
      "expected a boolean");
  const std::string answer =
      call("enterprise_enroll", R"({"serverUrl":"https://x/","token":"","organizationName":"O"})");
  // Enrolling answers the path of the written configuration.
  EXPECT_EQ(answer, "{\"ok\":\"" + config_path().string() + "\"}");
  // A blank token is written but leaves the device unenrolled.
  EXPECT_TRUE(fs::exists(config_path()));
  EXPECT_NE(call("get_enterprise_status").find("\"is_enrolled\":false"), std::string::npos);
}

TEST_F(EnterpriseCommandsTest, SyncNowOutsideEnterpriseMode) {
  // Without a configuration file, the sync task fails at once.
  EXPECT_EQ(call_task("enterprise_sync_now"), R"({"err":"Application is not in enterprise mode"})");
}

// While a configuration file exists, clearing is refused and the row stays. Once the file is
// removed, the same call succeeds and empties the table.
TEST_F(EnterpriseCommandsTest, ClearingIsRefusedWhileEnrolled) {
  testing::insert_row(*db().conn->lock(), testing::span_row(kNow - 5000, 1, "Editor", "Core Work"));
  enrol(R"({"server_url":"https://org","employee_token":"tok","organization_name":"Acme"})");
  EXPECT_EQ(error_of("clear_all_data"),
            "Data clearing is disabled while managed by your organization.");
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM activity_intervals"), 1);
  fs::remove(config_path());
  EXPECT_EQ(error_of("clear_all_data"), "ok:null");
  EXPECT_EQ(store_.query_int("SELECT COUNT(*) FROM activity_intervals"), 0);
}

}  // namespace
}  // namespace quorlane::commands
