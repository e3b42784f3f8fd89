/*
 * Tests how the enterprise configuration is found, judged, loaded and saved, using a temporary
 * tree whose bin, cwd, local and roaming folders are passed as the four search places. Each test
 * writes files with chosen permission bits through the write helper, builds a ConfigPlaces from
 * the fixture, and calls load_enterprise_config, find_enterprise_config or save_enterprise_config.
 * The tests then check which file wins, what problem is reported, and what bytes and mode a save
 * leaves behind. Writes within a test build on each other, so the order of steps decides each
 * expected result.
 */
#include "enterprise/enterprise_config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "common/file_util.hpp"
#include "support/test_support.hpp"

namespace quorlane::enterprise {
namespace {

namespace fs = std::filesystem;

// Writes in binary mode with truncation so bytes such as a BOM, 0xFF or an embedded NUL reach the
// file unchanged, and a shorter write fully replaces an earlier one. The default 0600 gives an
// owner-only file that passes the writability check in shared places.
void write(const fs::path& path, std::string_view content, mode_t mode = 0600) {
  fs::create_directories(path.parent_path());
  // The temporary stream is flushed and closed at the end of this statement, so chmod and any
  // later load see the complete content.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  ::chmod(path.c_str(), mode);
}

class EnterpriseConfigTest : public ::testing::Test {
 protected:
  fs::path exe() const { return dir_.path() / "bin"; }
  fs::path cwd() const { return dir_.path() / "cwd"; }
  fs::path local() const { return dir_.path() / "local"; }
  fs::path roaming() const { return dir_.path() / "roaming"; }
  // The search order is exe, cwd, local, roaming, as the tests below show. The first two hold
  // enterprise.json directly, while the application-data places hold it one subfolder down.
  ConfigPlaces places() const { return {exe(), cwd(), local(), roaming()}; }

  testing::TempDir dir_;
};

TEST_F(EnterpriseConfigTest, ContentDecidesWhetherTheFileIsUsable) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view content;
    std::optional<EnterpriseConfig> expected;
  };
  // An empty organization name is acceptable, and omitted fields come back as a 300-second
  // interval with allow_pause false.
  const EnterpriseConfig base{"https://s", "tok", "", 300, false};
  // Accepted forms are an object with the three required keys (unknown extra keys are ignored) and
  // an array of three to five positional values, with surrounding whitespace allowed and
  // server_url kept untrimmed. Rejected forms include a missing or null field, a six-element
  // array, a server_url of only whitespace including U+00A0, an empty token, a negative or
  // fractional interval, duplicate keys, a leading BOM, blank content, trailing text, invalid
  // UTF-8 and anything after a NUL.
  const Case cases[] = {
      {R"({"server_url":"https://s","employee_token":"tok","organization_name":""})", base},
      {R"({"server_url":"https://s","employee_token":"tok","organization_name":"","x":[1]})", base},
      {" \n[\"https://s\",\"tok\",\"\"]\t", base},
      {R"(["https://s","tok","Org",0,true])", EnterpriseConfig{"https://s", "tok", "Org", 0, true}},
      {R"({"server_url":" https://s ","employee_token":"tok","organization_name":"O",)"
       R"("sync_interval_seconds":60,"allow_pause":true})",
       EnterpriseConfig{" https://s ", "tok", "O", 60, true}},
      {R"({"server_url":"https://s","employee_token":"tok"})", std::nullopt},
      {R"(["https://s","tok"])", std::nullopt},
      {R"(["https://s","tok","",1,true,6])", std::nullopt},
      {R"({"server_url":" \u00a0","employee_token":"tok","organization_name":""})", std::nullopt},
      {R"({"server_url":"https://s","employee_token":"","organization_name":""})", std::nullopt},
      {R"({"server_url":"https://s","employee_token":"tok","organization_name":"",)"
       R"("sync_interval_seconds":-5})",
       std::nullopt},
      {R"({"server_url":"https://s","employee_token":"tok","organization_name":"",)"
       R"("sync_interval_seconds":60.0})",
       std::nullopt},
      {R"({"server_url":"https://s","employee_token":"tok","organization_name":"",)"
       R"("allow_pause":null})",
       std::nullopt},
      {R"({"server_url":"https://s","employee_token":"tok","organization_name":null})",
       std::nullopt},
      {R"({"server_url":"a","server_url":"b","employee_token":"tok","organization_name":""})",
       std::nullopt},
      {"\xEF\xBB\xBF{\"server_url\":\"s\",\"employee_token\":\"t\",\"organization_name\":\"\"}",
       std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {R"({"server_url":"s","employee_token":"t","organization_name":""} x)", std::nullopt},
      {"{\"server_url\":\"s\xFF\",\"employee_token\":\"t\",\"organization_name\":\"\"}",
       std::nullopt},
      {"{\"server_url\":\"s\",\"employee_token\":\"t\",\"organization_name\":\"\"}\0garbage"sv,
       std::nullopt},
      {"{\"server_url\":\"s\",\"employee_token\":\"t\",\"organization_name\":\"\"}\0"sv,
       std::nullopt},
  };
  for (const auto& c : cases) {
    // Every case overwrites the same local file and no other place holds one, so the result
    // depends only on this content.
    write(local() / "Quorlane" / "enterprise.json", c.content);
    EXPECT_EQ(load_enterprise_config(places()), c.expected) << c.content;
  }
}

// A file of 200 MB was read whole, costing each reader over a gigabyte and two minutes: a file
// over 1 MiB is passed over unread and says so; one of exactly 1 MiB is still read.
TEST_F(EnterpriseConfigTest, AFileOverOneMebibyteIsNotUsedAndSaysWhy) {
  // Trailing spaces are whitespace after the JSON value, so the padded file still parses and only
  // its size decides the outcome.
  const std::string usable =
      R"({"server_url":"https://s","employee_token":"tok","organization_name":"big"})";
  const fs::path file = local() / "Quorlane" / "enterprise.json";
  const std::string too_large =
      "The enterprise configuration " + file.string() + " is larger than 1 MiB and is not used";
  const struct {
    std::size_t padding;
    bool used;
  } cases[] = {{kMaxConfigFileBytes - usable.size(), true},
               {kMaxConfigFileBytes - usable.size() + 1, false}};
  for (const auto& c : cases) {
    write(file, usable + std::string(c.padding, ' '));
    // Unlike load_enterprise_config, find_enterprise_config also returns the reason a file was
    // passed over.
    const ConfigSearch search = find_enterprise_config(places());
    EXPECT_EQ(search.config.has_value(), c.used) << c.padding;
    EXPECT_EQ(search.problem, c.used ? std::nullopt : std::optional(too_large)) << c.padding;
  }
  // A usable file after it is used, and the oversized one is still named.
  write(roaming() / "Quorlane" / "enterprise.json",
        R"({"server_url":"https://s","employee_token":"tok","organization_name":"roaming"})");
  // Roaming comes after local, so the search reaches the oversized local file first, reports it,
  // and then uses roaming.
  const ConfigSearch search = find_enterprise_config(places());
  ASSERT_TRUE(search.config);
  EXPECT_EQ(search.config->organization_name, "roaming");
  EXPECT_EQ(search.problem, too_large);
  // A usable file before it hides it.
  write(cwd() / "enterprise.json",
        R"({"server_url":"https://s","employee_token":"tok","organization_name":"cwd"})", 0644);
  // The cwd place comes before local, so the search stops at a usable file before it ever reaches
  // the oversized one, and no problem is reported. The 0644 mode keeps cwd from being rejected for
  // writability.
  EXPECT_EQ(find_enterprise_config(places()).problem, std::nullopt);
}

TEST_F(EnterpriseConfigTest, PlacesAreTriedInOrderAndSharedOnesMustBeTheUsersAlone) {
  const auto usable = [](const char* org) {
    return std::string(
               R"({"server_url":"https://s","employee_token":"tok","organization_name":")") +
           org + "\"}";
  };
  // With no file anywhere the result is empty rather than an error.
  EXPECT_EQ(load_enterprise_config(places()), std::nullopt);
  write(roaming() / "Quorlane" / "enterprise.json", usable("roaming"));
  // An unparseable file is passed over and the search moves on to the next place.
  write(local() / "Quorlane" / "enterprise.json", "{bad");
  EXPECT_EQ(load_enterprise_config(places())->organization_name, "roaming");
  // A 0666 file is accepted here: the group- and world-writable test applies to the exe and cwd
  // places, not to the user's application-data folders.
  write(local() / "Quorlane" / "enterprise.json", usable("local"), 0666);
  EXPECT_EQ(load_enterprise_config(places())->organization_name, "local");
  // Someone else could have written these: a group- or world-writable file is passed over.
  write(cwd() / "enterprise.json", usable("cwd"), 0620);
  write(exe() / "enterprise.json", usable("exe"), 0602);
  EXPECT_EQ(load_enterprise_config(places())->organization_name, "local");
  ::chmod((cwd() / "enterprise.json").c_str(), 0644);
  EXPECT_EQ(load_enterprise_config(places())->organization_name, "cwd");
  ::chmod((exe() / "enterprise.json").c_str(), 0600);
  // With all four places usable, exe is searched first and wins.
  EXPECT_EQ(load_enterprise_config(places())->organization_name, "exe");
  // A folder of that name is not a file.
  fs::remove(exe() / "enterprise.json");
  // A directory named enterprise.json in exe is skipped, and the search falls through to cwd.
  fs::create_directories(exe() / "enterprise.json");
  EXPECT_EQ(load_enterprise_config(places())->organization_name, "cwd");
}

// An administrator's root-owned 0644 file beside the program was ignored, leaving the device
// silently un-enrolled; a link or a file of another user in a shared place stays passed over.
TEST_F(EnterpriseConfigTest, SharedPlacesTakeAnAdministratorsFileButNoLinkOrStrangersFile) {
  const std::string usable =
      R"({"server_url":"https://s","employee_token":"tok","organization_name":"here"})";
  write(local() / "Quorlane" / "enterprise.json",
        R"({"server_url":"https://s",)"
        R"("employee_token":"t","organization_name":"local"})");
  fs::create_directories(exe());
  // The link in exe points at a valid owner-only file, yet the result comes from cwd, so a link in
  // a shared place is not followed.
  fs::create_symlink(local() / "Quorlane" / "enterprise.json", exe() / "enterprise.json");
  // A 0644 file is readable by others but writable only by its owner, which the check accepts.
  write(cwd() / "enterprise.json", usable, 0644);
  EXPECT_EQ(load_enterprise_config(places())->organization_name, "here");
  // Ownership can only be given away by root; a run as root also makes the file above root's.
  if (::geteuid() != 0) return;
  constexpr uid_t kStranger = 65534;
  ASSERT_EQ(::chown((cwd() / "enterprise.json").c_str(), kStranger, kStranger), 0);
  // Once cwd's file belongs to another user it is passed over, and because exe holds only a link,
  // the result falls through to local.
  EXPECT_EQ(load_enterprise_config(places())->organization_name, "local");
}

TEST_F(EnterpriseConfigTest, SaveWritesTrimmedPrivateFileThatLoadReadsBack) {
  // An existing file at the save target is replaced, not merged: its interval of 5 does not
  // survive.
  write(local() / "Quorlane" / "enterprise.json",
        R"({"server_url":"x","employee_token":"y","organization_name":"z",)"
        R"("sync_interval_seconds":5})");
  // Leading and trailing whitespace, including the newline and tab, is trimmed from each value,
  // while inner quotes are kept and later escaped. A nullopt interval is saved as 300.
  const auto path =
      save_enterprise_config(places(), "  https://s/ \n", "\ttok", " Org \"A\" ", std::nullopt);
  ASSERT_TRUE(path) << path.error();
  // The returned path shows the local place is preferred when it is present.
  EXPECT_EQ(*path, (local() / "Quorlane" / "enterprise.json").string());
  // The expected text fixes the output format: two-space indentation, this key order, escaped
  // quotes, and no trailing newline.
  EXPECT_EQ(*files::read_file(*path),
            "{\n  \"server_url\": \"https://s/\",\n  \"employee_token\": \"tok\",\n"
            "  \"organization_name\": \"Org \\\"A\\\"\",\n  \"sync_interval_seconds\": 300,\n"
            "  \"allow_pause\": false\n}");
  struct stat st {};
  ASSERT_EQ(::stat(path->c_str(), &st), 0);
  // The mode is 0600 whatever the process umask is.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(load_enterprise_config(places()),
            (EnterpriseConfig{"https://s/", "tok", "Org \"A\"", 300, false}));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(local() / "Quorlane"), fs::directory_iterator()),
            1);
}

TEST_F(EnterpriseConfigTest, SaveFallsBackToRoamingThenToTheCurrentFolder) {
  // With exe, cwd and local all absent, the save falls back to roaming.
  auto path = save_enterprise_config({std::nullopt, std::nullopt, std::nullopt, roaming()}, "s",
                                     "t", "o", true);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, (roaming() / "Quorlane" / "enterprise.json").string());

  fs::create_directories(cwd());
  const auto previous = fs::current_path();
  // With no places at all the file goes to a relative path in the process's current folder. The
  // folder is switched for the call and restored before any assertion, so a failing assertion
  // cannot leave the process in the temporary tree.
  fs::current_path(cwd());
  path = save_enterprise_config({}, "s", "t", "o", true);
  fs::current_path(previous);
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, "enterprise.json");
  EXPECT_TRUE(
      load_enterprise_config({std::nullopt, cwd(), std::nullopt, std::nullopt})->allow_pause);
}

TEST_F(EnterpriseConfigTest, SaveReportsAFolderThatCannotBeMade) {
  // A regular file where the local subfolder must go makes directory creation fail.
  write(local() / "Quorlane", "a file where the folder belongs");
  const auto path = save_enterprise_config(places(), "s", "t", "o", false);
  ASSERT_FALSE(path);
  // The error is returned even though roaming is available, so a failure to make the folder is
  // reported rather than retried in another place. The message carries the system error text and
  // its number.
  EXPECT_EQ(path.error(), "Failed to create directory: Not a directory (os error 20)");
}

}  // namespace
}  // namespace quorlane::enterprise
