#include <charconv>
#include <clocale>
#include <cstdlib>
#include <optional>

#include "commands/command_bodies.hpp"
#include "common/json_writer.hpp"
#include "common/saturating.hpp"
#include "db/interval_writer.hpp"
#include "db/row_reader.hpp"
#include "db/settings.hpp"
#include "platform/autostart.hpp"
#include "platform/desktop.hpp"

namespace quorlane::commands {
namespace {

// What the status shows of the open interval.
struct OpenActivity {
  std::string app_name;
  std::string window_title;
  std::optional<std::string> site_domain;
  std::string category;
  std::int64_t start_time = 0;
};

// Seconds since the last input, 0 when the desktop cannot tell.
std::uint64_t input_idle_seconds(const platform::Platform& platform) {
  return platform.desktop->input_idle_ms().value_or(0) / 1000;
}

// The value of a decimal text that from_chars found well formed but out of range, rounded as
// strtod rounds it; read in the "C" locale, whatever locale the program runs in.
double out_of_range_decimal(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text.c_str(), nullptr, c_locale);
}

// A 64-bit float in the usual decimal syntax: optional sign, digits with optional fraction and
// exponent, or inf, infinity, nan in any letter case; nothing else, not even blanks.
std::optional<double> parse_decimal(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty() || text.find('(') != std::string_view::npos) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  // A well-formed text beyond the range of a double still converts: to an infinity when too
  // large, to zero or a subnormal when too small.
  if (error == std::errc::result_out_of_range) return out_of_range_decimal(std::string(text));
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

Result<std::string> get_current_status(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  db::Database& db = (*state)->db;
  const std::uint64_t idle_seconds = input_idle_seconds(call.platform());
  const bool paused = db::is_paused(db);
  const bool is_idle = db.idle_start->lock()->has_value();
  std::optional<OpenActivity> open;
  std::int64_t now = 0;
  {
    auto current = db.current_interval->lock();
    now = db.clock->now_ms();
    if (const auto& interval = *current) {
      open = OpenActivity{interval->app_name, interval->window_title, interval->site_domain,
                          interval->category, interval->start_time};
    }
  }
  std::string out = answer_buffer();
  json::Writer w(out);
  w.begin_object();
  if (open) {
    const std::int64_t elapsed = saturating_sub(now, open->start_time) / 1000;
    w.member("app_name", open->app_name)
        .member("window_title", open->window_title)
        .member("site_domain", open->site_domain)
        .member("category", open->category)
        .member("is_idle", is_idle)
        .member("is_paused", paused)
        .member("elapsed_seconds", elapsed < 1 ? std::int64_t{0} : elapsed);
  } else {
    w.member("app_name", is_idle ? "Away / Idle" : "Tracking Started")
        .member("window_title", "")
        .key("site_domain")
        .null()
        .member("category", is_idle ? "Idle" : "System")
        .member("is_idle", is_idle)
        .member("is_paused", paused)
        .member("elapsed_seconds", std::int64_t{0});
  }
  w.member("current_idle_seconds", idle_seconds).end_object();
  return out;
}

Result<std::string> get_settings(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto& conn = *(*state)->db.conn;
  const std::uint64_t threshold = db::read_idle_threshold_seconds(conn);
  const bool autostart = call.platform().autostart->is_enabled();
  std::string out = answer_buffer();
  json::Writer(out)
      .begin_object()
      .member("idle_threshold_seconds", threshold)
      .member("autostart", autostart)
      .member("language", db::get_setting(conn, "language", "en"))
      .member("theme", db::get_setting(conn, "theme", "system"))
      .member("palette", db::get_setting(conn, "palette", "default"))
      .end_object();
  return out;
}

Result<std::string> save_theme(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto theme = call.args().text("theme");
  if (!theme) return fail(std::move(theme.error()));
  if (auto saved = db::set_setting(*(*state)->db.conn, "theme", *theme); !saved) {
    return fail(std::move(saved.error()));
  }
  return std::string(kNullAnswer);
}

Result<std::string> get_profile(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto& conn = *(*state)->db.conn;
  const double target =
      parse_decimal(db::get_setting(conn, "profile_daily_target_hours", "6.0")).value_or(6.0);
  std::string out = answer_buffer();
  json::Writer(out)
      .begin_object()
      .member("name", db::get_setting(conn, "profile_name", ""))
      .member("role", db::get_setting(conn, "profile_role", ""))
      .member("company", db::get_setting(conn, "profile_company", ""))
      .member("bio", db::get_setting(conn, "profile_bio", ""))
      .member("avatar_base64", db::get_setting(conn, "profile_avatar_base64", ""))
      .member("daily_target_hours", target)
      .end_object();
  return out;
}

Result<std::string> get_earliest_timestamp(CommandCall& call) {
  static constexpr std::string_view kSql =
      "SELECT MIN(start_time) FROM activity_intervals WHERE start_time > 0";
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto conn = (*state)->db.conn->lock();
  auto statement = conn->prepare(kSql);
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row || statement->is_null(0)) return std::string(kNullAnswer);
  auto earliest = db::read_int64(*statement, 0);
  if (!earliest) return fail(std::move(earliest.error()));
  return std::to_string(*earliest);
}

}  // namespace quorlane::commands
