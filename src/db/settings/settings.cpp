/*
 * Reads and writes the text values of app_settings, one statement per call, and converts numbers
 * to and from the text they are stored as. Each call takes the connection lock only for its own
 * statement. Readers fall back on a default for a missing, non-text or non-UTF-8 value as well as
 * for a failed read, so to them a missing key and a failed read look the same.
 */
#include "db/settings/settings.hpp"

#include <array>
#include <charconv>
#include <utility>

#include "common/text.hpp"
#include "db/database.hpp"
#include "db/settings/setting_keys.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::db {
namespace {

constexpr std::string_view kSelectSetting = "SELECT value FROM app_settings WHERE key = ?1";
// An existing key has its value replaced, so a key never gets a second row.
constexpr std::string_view kUpsertSetting =
    "INSERT INTO app_settings (key, value) VALUES (?1, ?2)\n"
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

std::optional<std::string> read_setting(Connection& conn, std::string_view key) {
  auto statement = conn.prepare(kSelectSetting);
  if (!statement) return std::nullopt;
  statement->bind(1, key);
  auto row = statement->step();
  // A failed step, no row and a value not stored as text all read as missing.
  if (!row || !*row || statement->column_type(0) != SQLITE_TEXT) return std::nullopt;
  std::string value = statement->column_text(0);
  if (!text::is_valid_utf8(value)) return std::nullopt;
  return value;
}

// Takes one optional leading plus, then digits only. "+30" gives 30, while "", "-5", "30s" and a
// number beyond 64 bits give nothing.
std::optional<std::uint64_t> parse_unsigned(std::string_view digits) {
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string get_setting(Guarded<Connection>& conn, std::string_view key,
                        std::string_view default_value) {
  auto value = read_setting(*conn.lock(), key);
  return value ? std::move(*value) : std::string(default_value);
}

Result<void> set_setting(Guarded<Connection>& conn, std::string_view key, std::string_view value) {
  auto locked = conn.lock();
  auto statement = locked->prepare(kUpsertSetting);
  if (!statement) return fail(statement.error());
  statement->bind(1, key).bind(2, value);
  return statement->run();
}

Result<void> save_profile_settings(Database& db, UserProfileDto profile) {
  const std::string hours = format_setting_number(profile.daily_target_hours);
  const std::pair<std::string_view, std::string_view> writes[] = {
      {keys::kProfileName, profile.name},
      {keys::kProfileRole, profile.role},
      {keys::kProfileCompany, profile.company},
      {keys::kProfileBio, profile.bio},
      {keys::kProfileAvatar, profile.avatar_base64},
      {keys::kProfileDailyTargetHours, hours},
  };
  // Each key is written in its own statement. The first failure returns at once and leaves the
  // keys before it written.
  for (const auto& [key, value] : writes) {
    if (auto written = set_setting(*db.conn, key, value); !written) return written;
  }
  return {};
}

// Gives the shortest text that reads back as the same value, never in exponent form: 6.0 gives "6"
// and 2.5 gives "2.5".
std::string format_setting_number(double value) {
  // Fixed notation of a double needs at most 309 integer digits, a sign and 767 decimals.
  std::array<char, 1100> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return {buffer.data(), result.ptr};
}

std::optional<std::int64_t> parse_stored_i64(std::string_view text) {
  // from_chars takes a leading minus itself, but not a plus.
  const bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  // A second sign after the plus is refused. "+-5" and "++5" give nothing, as do "" and "+", while
  // "-5" gives -5.
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A missing or unparseable value, such as "" or "-1", gives the tracker's default; "0" is kept as
// 0.
std::uint64_t read_idle_threshold_seconds(Guarded<Connection>& conn) {
  const std::string stored = get_setting(conn, keys::kIdleThresholdSeconds, "");
  return parse_unsigned(stored).value_or(tracker::kDefaultIdleThresholdSeconds);
}

}  // namespace quorlane::db
