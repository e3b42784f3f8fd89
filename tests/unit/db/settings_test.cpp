/*
 * Checks the settings store: reads that fall back to a caller's default, writes that replace a
 * key's single row, and write failures that pass on SQLite's message. It also checks profile saves
 * that write fields in a fixed order and stop at the first failure, plus the text forms of stored
 * numbers. Each database test opens a fresh TestDatabase and works through its connection.
 */
#include "db/settings/settings.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "support/test_database.hpp"

namespace quorlane::db {
namespace {

using testing::TestDatabase;

TEST(SettingsTest, ReadsFallBackToTheCallersDefaultOnlyWhenNothingReadable) {
  TestDatabase t;
  auto& conn = *t.db().conn;
  EXPECT_EQ(get_setting(conn, "theme", "system"), "system");
  // The default is returned as given, even when it is empty.
  EXPECT_EQ(get_setting(conn, "theme", ""), "");

  ASSERT_TRUE(set_setting(conn, "theme", "dark").has_value());
  ASSERT_TRUE(set_setting(conn, "theme", "light").has_value());
  ASSERT_TRUE(set_setting(conn, "profile_bio", "").has_value());
  EXPECT_EQ(get_setting(conn, "theme", "system"), "light");
  // A stored empty string counts as readable, so it is returned instead of the default.
  EXPECT_EQ(get_setting(conn, "profile_bio", "default"), "");
  // Two writes to one key leave one row, so a write replaces the value.
  EXPECT_EQ(t.query_int("SELECT COUNT(*) FROM app_settings WHERE key = 'theme'"), 1);

  // A key is bound, never spliced into SQL.
  EXPECT_EQ(get_setting(conn, "x' OR '1'='1", "safe"), "safe");

  // Values that are not readable text (written by hand) read as missing.
  t.exec("INSERT INTO app_settings (key, value) VALUES ('n', CAST(x'ff' AS TEXT)), ('b', x'41')");
  // 'n' holds text that is not valid UTF-8 and 'b' holds a blob; both give the default.
  EXPECT_EQ(get_setting(conn, "n", "d"), "d");
  EXPECT_EQ(get_setting(conn, "b", "d"), "d");
}

TEST(SettingsTest, FailedWriteReportsSqliteMessageAndKeepsTheRow) {
  TestDatabase t;
  auto& conn = *t.db().conn;
  ASSERT_TRUE(set_setting(conn, "language", "en").has_value());
  t.exec(
      "CREATE TRIGGER refuse BEFORE UPDATE ON app_settings "
      "BEGIN SELECT RAISE(ABORT, 'settings are read-only'); END");
  // The trigger's RAISE text comes back unchanged as the error, and the earlier value is still
  // read afterwards.
  EXPECT_EQ(set_setting(conn, "language", "vi"), Result<void>(fail("settings are read-only")));
  EXPECT_EQ(get_setting(conn, "language", "?"), "en");
}

TEST(SettingsTest, ProfileIsSavedInOrderAndStopsAtTheFirstFailure) {
  TestDatabase t;
  auto& conn = *t.db().conn;
  ASSERT_TRUE(
      save_profile_settings(t.db(), {"Ana", "Dev", "Acme", "Hi", "data:x", 6.0}).has_value());
  EXPECT_EQ(get_setting(conn, "profile_name", ""), "Ana");
  EXPECT_EQ(get_setting(conn, "profile_avatar_base64", ""), "data:x");
  EXPECT_EQ(get_setting(conn, "profile_daily_target_hours", ""), "6");

  t.exec(
      "CREATE TRIGGER refuse_bio BEFORE UPDATE ON app_settings WHEN NEW.key = 'profile_bio' "
      "BEGIN SELECT RAISE(ABORT, 'no bio'); END");
  // Only the bio's update is refused, so company, written before it, takes the new value. Bio,
  // avatar and target hours keep the old ones, so nothing after the failing field is written.
  auto saved = save_profile_settings(t.db(), {"Bo", "Lead", "Init", "New", "data:y", 7.25});
  EXPECT_EQ(saved, Result<void>(fail("no bio")));
  EXPECT_EQ(get_setting(conn, "profile_company", ""), "Init");
  EXPECT_EQ(get_setting(conn, "profile_bio", ""), "Hi");
  EXPECT_EQ(get_setting(conn, "profile_avatar_base64", ""), "data:x");
  EXPECT_EQ(get_setting(conn, "profile_daily_target_hours", ""), "6");
}

TEST(SettingsTest, NumbersAreShortestPlainDecimals) {
  // Results never use an exponent, even for 1e-7 and 1e21, and whole numbers drop the ".0".
  const std::pair<double, const char*> cases[] = {
      {6.0, "6"},   {8.0, "8"},     {7.25, "7.25"},      {7.5, "7.5"},
      {0.1, "0.1"}, {-2.5, "-2.5"}, {1e-7, "0.0000001"}, {1e21, "1000000000000000000000"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(format_setting_number(value), expected);
}

TEST(SettingsTest, StoredNumbersAreSignedDecimalsOnly) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> value;
  };
  // Accepts one optional sign and ASCII digits over the full int64 range; one past the maximum
  // fails, as do whitespace, exponents, hex and non-ASCII digits.
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+42", 42},
      {"-42", -42},
      {"1750000000000", 1'750'000'000'000},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"\xef\xbc\x91", std::nullopt},  // a full-width digit one
  };
  for (const auto& c : cases) EXPECT_EQ(parse_stored_i64(c.text), c.value) << c.text;
}

TEST(SettingsTest, IdleThresholdParsesUnsignedDecimalElse30) {
  TestDatabase t;
  auto& conn = *t.db().conn;
  // With no stored value the threshold is 30 s.
  EXPECT_EQ(read_idle_threshold_seconds(conn), 30u);
  // A leading '+' is accepted and values up to the uint64 maximum parse; negatives, spaces,
  // suffixes and numbers too large for uint64 all give 30.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"+45", 45},
      {"300", 300},
      {"18446744073709551615", 18446744073709551615u},
      {"-5", 30},
      {"abc", 30},
      {"", 30},
      {"+", 30},
      {"++5", 30},
      {" 45", 30},
      {"45s", 30},
      {"123456789012345678901234567890", 30},
  };
  for (const auto& [stored, expected] : cases) {
    ASSERT_TRUE(set_setting(conn, "idle_threshold_seconds", stored).has_value());
    EXPECT_EQ(read_idle_threshold_seconds(conn), expected) << '"' << stored << '"';
  }
}

}  // namespace
}  // namespace quorlane::db
