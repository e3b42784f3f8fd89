/*
 * Tests the profile and company card commands over the settings table. A profile is saved from an
 * object or a six-element array in field order, and its target is read back as a float. A
 * malformed profile is rejected with a message naming the argument and command, and no settings
 * row is written. The company card reads as a default when unset, without writing. An empty
 * website, or a former address stored directly, is replaced by the default site, and the
 * replacement is written back.
 */
#include <gtest/gtest.h>

#include "command_fixture.hpp"
#include "db/settings/settings.hpp"

namespace quorlane::commands {
namespace {

class ProfileCommandsTest : public CommandFixture {
 protected:
  std::string setting(std::string_view key) { return db::get_setting(*db().conn, key, "<none>"); }
};

constexpr const char* kDefaultCard = R"({"ok":{"name":"Morlith","logo_url":"/morlith-logo.png",)"
                                     R"("website_url":"https://www.morlith.com"}})";

TEST_F(ProfileCommandsTest, SavedProfileReadsBackWithItsTargetAsNumber) {
  // The object form ignores the unknown "extra" key; the target is stored as the text "6" and
  // answered as 6.0.
  EXPECT_EQ(call("save_profile", R"({"profile":{"name":"An","role":"Dev","company":"C",)"
                                 R"("bio":"b","avatar_base64":"data:x","daily_target_hours":6,)"
                                 R"("extra":1}})"),
            R"({"ok":null})");
  EXPECT_EQ(setting("profile_daily_target_hours"), "6");
  EXPECT_EQ(call("get_profile"),
            R"({"ok":{"name":"An","role":"Dev","company":"C","bio":"b","avatar_base64":"data:x",)"
            R"("daily_target_hours":6.0}})");
  // In the array form the fields run name, role, company, bio, avatar, target, so "B" is the name
  // and 7.5 the target.
  EXPECT_EQ(call("save_profile", R"({"profile":["B","","","","",7.5]})"), R"({"ok":null})");
  EXPECT_EQ(setting("profile_name"), "B");
  EXPECT_EQ(setting("profile_daily_target_hours"), "7.5");
}

TEST_F(ProfileCommandsTest, MalformedProfilesChangeNothing) {
  const std::int64_t rows_before = settings_rows();
  struct Case {
    const char* args;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"profile":{"name":"a","role":"","company":"","avatar_base64":"",)"
       R"("daily_target_hours":6}})",
       "missing field `bio`"},
      {R"({"profile":{"name":"a","role":"","company":"","bio":"","avatar_base64":"",)"
       R"("daily_target_hours":"6"}})",
       "invalid type: string \"6\", expected f64"},
      {R"({"profile":["a","","","",""]})",
       "invalid length 5, expected struct UserProfileDto with 6 elements"},
      {R"({"profile":"a"})", "invalid type: string \"a\", expected struct UserProfileDto"},
      {R"({})", "command save_profile missing required key profile"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of("save_profile", c.args),
              std::string("invalid args `profile` for command `save_profile`: ") + c.reason)
        << c.args;
  }
  // The row count is unchanged after every rejected case, so no part of a bad profile is stored.
  EXPECT_EQ(settings_rows(), rows_before);
}

TEST_F(ProfileCommandsTest, CompanyCardDefaultsAndRewritesEmptyOrFormerWebsite) {
  const std::int64_t rows_before = settings_rows();
  EXPECT_EQ(call("get_company_info"), kDefaultCard);
  // Reading the default card writes no settings row.
  EXPECT_EQ(settings_rows(), rows_before);

  EXPECT_EQ(
      call("save_company_info", R"({"company":{"name":" Acme ","logo_url":"x","website_url":""}})"),
      R"({"ok":null})");
  // The name is kept with its spaces; only the empty website is replaced.
  EXPECT_EQ(call("get_company_info"),
            R"({"ok":{"name":" Acme ","logo_url":"x","website_url":"https://www.morlith.com"}})");
  EXPECT_EQ(setting("company_website_url"), "https://www.morlith.com");

  ASSERT_TRUE(db::set_setting(*db().conn, "company_website_url", "https://morlith.vn"));
  // A former address stored directly is answered as the default and rewritten in the settings
  // table.
  EXPECT_TRUE(call("get_company_info").ends_with(R"("website_url":"https://www.morlith.com"}})"));
  EXPECT_EQ(setting("company_website_url"), "https://www.morlith.com");

  // Any other non-empty website is kept as given, even text that is not an address.
  EXPECT_EQ(call("save_company_info", R"({"company":["N","L","not an address"]})"),
            R"({"ok":null})");
  EXPECT_EQ(call("get_company_info"),
            R"({"ok":{"name":"N","logo_url":"L","website_url":"not an address"}})");
  EXPECT_EQ(error_of("save_company_info", R"({"company":["N","L","W","X"]})"),
            "invalid args `company` for command `save_company_info`: invalid length 4, expected "
            "fewer elements in array");
}

TEST_F(ProfileCommandsTest, CompanyCardNeverFailsWhenItsWriteBackDoes) {
  store_.exec("DROP TABLE app_settings");
  // Without the settings table the read still answers the default card; only the save reports the
  // store's error.
  EXPECT_EQ(call("get_company_info"), kDefaultCard);
  EXPECT_EQ(call("save_company_info", R"({"company":["N","L","W"]})"),
            R"({"err":"no such table: app_settings"})");
}

}  // namespace
}  // namespace quorlane::commands
