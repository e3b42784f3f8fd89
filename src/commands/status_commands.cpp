/*
 * Bodies that report what is being tracked now and read or save small settings and the profile.
 * get_current_status joins the store's live status with the desktop's input idle time. The other
 * bodies read or write through the store's connection and answer null after a save.
 */
#include <optional>

#include "commands/command_bodies.hpp"
#include "common/json_writer.hpp"
#include "db/intervals/recorded_data.hpp"
#include "db/recording/live_status.hpp"
#include "db/settings/setting_keys.hpp"
#include "db/settings/settings.hpp"
#include "db/settings/user_profile.hpp"
#include "platform/autostart.hpp"
#include "platform/desktop.hpp"
#include "tracker/parser/categories.hpp"

namespace quorlane::commands {
namespace {

// Seconds since the last input, 0 when the desktop cannot tell.
std::uint64_t input_idle_seconds(const platform::Platform& platform) {
  // Milliseconds are cut to whole seconds, so 1999 ms gives 1; a desktop that gives no value
  // counts as 0.
  return platform.desktop->input_idle_ms().value_or(0) / 1000;
}

}  // namespace

Result<std::string> get_current_status(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  const std::uint64_t idle_seconds = input_idle_seconds(call.platform());
  const db::LiveStatus status = db::read_live_status((*state)->db);
  std::string out = answer_buffer();
  json::Writer w(out);
  w.begin_object();
  // When an interval is open, its own fields and elapsed time are reported.
  if (const auto& open = status.open) {
    w.member("app_name", open->app_name)
        .member("window_title", open->window_title)
        .member("site_domain", open->site_domain)
        .member("category", open->category)
        .member("is_idle", status.idle)
        .member("is_paused", status.paused)
        .member("elapsed_seconds", open->elapsed_seconds);
  } else {
    // When nothing is open, the page still gets every key: a fixed label chosen by the idle flag,
    // an empty title, a null site and zero elapsed seconds.
    w.member("app_name", status.idle ? "Away / Idle" : "Tracking Started")
        .member("window_title", "")
        .key("site_domain")
        .null()
        .member("category", status.idle ? tracker::parser::category::kIdle : "System")
        .member("is_idle", status.idle)
        .member("is_paused", status.paused)
        .member("elapsed_seconds", std::int64_t{0});
  }
  // The desktop's idle time is reported in both cases, apart from the stored idle flag.
  w.member("current_idle_seconds", idle_seconds).end_object();
  return out;
}

Result<std::string> get_settings(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto& conn = *(*state)->db.conn;
  const std::uint64_t threshold = db::read_idle_threshold_seconds(conn);
  // Autostart is asked of the platform rather than read from the store.
  const bool autostart = call.platform().autostart->is_enabled();
  std::string out = answer_buffer();
  json::Writer(out)
      .begin_object()
      .member("idle_threshold_seconds", threshold)
      .member("autostart", autostart)
      .member("language", db::get_setting(conn, db::keys::kLanguage, db::defaults::kLanguage))
      .member("theme", db::get_setting(conn, db::keys::kTheme, db::defaults::kTheme))
      .member("palette", db::get_setting(conn, db::keys::kPalette, db::defaults::kPalette))
      .end_object();
  return out;
}

Result<std::string> save_theme(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto theme = call.args().text("theme");
  if (!theme) return fail(std::move(theme.error()));
  if (auto saved = db::set_setting(*(*state)->db.conn, db::keys::kTheme, *theme); !saved) {
    return fail(std::move(saved.error()));
  }
  return std::string(kNullAnswer);
}

Result<std::string> get_profile(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // The keys are the same ones save_profile decodes, so a saved profile reads back under them.
  const db::UserProfileDto profile = db::read_user_profile(*(*state)->db.conn);
  std::string out = answer_buffer();
  json::Writer(out)
      .begin_object()
      .member("name", profile.name)
      .member("role", profile.role)
      .member("company", profile.company)
      .member("bio", profile.bio)
      .member("avatar_base64", profile.avatar_base64)
      .member("daily_target_hours", profile.daily_target_hours)
      .end_object();
  return out;
}

Result<std::string> get_earliest_timestamp(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  // A failed read answers its error; an empty result answers null, and otherwise the earliest
  // start time is answered as a bare number.
  auto earliest = db::earliest_start_time((*state)->db);
  if (!earliest) return fail(std::move(earliest.error()));
  if (!*earliest) return std::string(kNullAnswer);
  return std::to_string(**earliest);
}

}  // namespace quorlane::commands
