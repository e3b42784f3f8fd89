// The cloud status derived from the stored settings, and the strict decimal reader it shares with
// the scheduler.
#include "google_drive/google_status.hpp"

#include <gtest/gtest.h>

#include <map>

#include "db/settings/settings.hpp"
#include "support/test_database.hpp"

namespace quorlane::google_drive {
namespace {

// Writes settings into a fresh `TestDatabase` and checks two things. First, what
// `read_google_status` makes of them, through the JSON from `google_status_json`. Second, which
// stored texts `read_google_status` accepts as a last backup time.
TEST(GoogleStatusTest, StatusFollowsTheStoredSettings) {
  using Settings = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    Settings settings;
    std::string json;
  };
  // Being connected depends only on a non-empty refresh token. When signed in, an empty email
  // stays "" and a missing name becomes "", while an empty picture or client id reads as null.
  // When signed out, the account fields are null, but the schedule, the backup time and the client
  // id are kept. The schedule defaults to "on_exit".
  const Case cases[] = {
      {"nothing stored",
       {},
       R"({"is_connected":false,"user_email":null,"user_name":null,"user_picture":null,)"
       R"("backup_schedule":"on_exit","last_backup_time":null,"client_id":null})"},
      {"signed in",
       {{"google_refresh_token", "r"},
        {"google_user_email", "a@b.c"},
        {"google_user_name", "Ann"},
        {"google_user_picture", "https://p/x.png"},
        {"google_backup_schedule", "daily"},
        {"google_last_backup_time", "1773144000000"},
        {"google_client_id", "cid"}},
       R"({"is_connected":true,"user_email":"a@b.c","user_name":"Ann",)"
       R"("user_picture":"https://p/x.png","backup_schedule":"daily",)"
       R"("last_backup_time":1773144000000,"client_id":"cid"})"},
      {"signed in with empty details",
       {{"google_refresh_token", "r"},
        {"google_user_email", ""},
        {"google_user_picture", ""},
        {"google_client_id", ""},
        {"google_backup_schedule", "hourly"}},
       R"({"is_connected":true,"user_email":"","user_name":"","user_picture":null,)"
       R"("backup_schedule":"hourly","last_backup_time":null,"client_id":null})"},
      {"disconnected keeps schedule, time and client",
       {{"google_refresh_token", ""},
        {"google_user_email", "a@b.c"},
        {"google_backup_schedule", "weekly"},
        {"google_last_backup_time", "+5"},
        {"google_client_id", "mine"}},
       R"({"is_connected":false,"user_email":null,"user_name":null,"user_picture":null,)"
       R"("backup_schedule":"weekly","last_backup_time":5,"client_id":"mine"})"},
  };
  for (const auto& c : cases) {
    testing::TestDatabase store;
    // Each pair is written as a stored setting before the status is read.
    for (const auto& [key, value] : c.settings) {
      ASSERT_TRUE(db::set_setting(*store.db().conn, key, value));
    }
    EXPECT_EQ(google_status_json(read_google_status(store.db())), c.json) << c.what;
  }
}

TEST(GoogleStatusTest, LastBackupTimeMustBeAPositiveDecimal) {
  struct Case {
    const char* stored;
    std::optional<std::int64_t> read;
  };
  // Zero and negatives are refused, and whitespace on either side is refused. A leading "+" is
  // accepted. Twenty nines overflow a signed 64-bit value and read as no time at all.
  const Case cases[] = {{"0", std::nullopt},
                        {"-5", std::nullopt},
                        {"abc", std::nullopt},
                        {" 5", std::nullopt},
                        {"", std::nullopt},
                        {"+5", 5},
                        {"5 ", std::nullopt},
                        {"99999999999999999999", std::nullopt},
                        {"1773144000000", 1773144000000}};
  for (const auto& c : cases) {
    testing::TestDatabase store;
    // Each case uses a fresh store, so only this one setting is present.
    ASSERT_TRUE(db::set_setting(*store.db().conn, "google_last_backup_time", c.stored));
    EXPECT_EQ(read_google_status(store.db()).last_backup_time, c.read) << c.stored;
  }
}

}  // namespace
}  // namespace quorlane::google_drive
