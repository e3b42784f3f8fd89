/*
 * Command bodies that pause or resume tracking and save the user's settings. Each one reads the
 * call's state and arguments first and returns their error as the command's failure. It writes
 * settings through db::set_setting and answers with kNullAnswer, or with the paused state for the
 * toggle.
 */
#include <iostream>
#include <optional>
#include <string>

#include "commands/command_bodies.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/recording/tracking_switch.hpp"
#include "db/settings/setting_keys.hpp"
#include "db/settings/settings.hpp"
#include "enterprise/enterprise_config.hpp"
#include "platform/autostart.hpp"

namespace quorlane::commands {
namespace {

// Writes `key` when `value` is given.
Result<void> write_optional(db::Database& db, std::string_view key,
                            const std::optional<std::string>& value) {
  // An absent value leaves the stored setting as it was and counts as success.
  if (!value) return {};
  return db::set_setting(*db.conn, key, *value);
}

// Writes one text argument under the setting of the same name.
Result<std::string> save_one_setting(CommandCall& call, std::string_view key) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto value = call.args().text(key);
  if (!value) return fail(std::move(value.error()));
  if (auto saved = db::set_setting(*(*state)->db.conn, key, *value); !saved) {
    return fail(std::move(saved.error()));
  }
  return std::string(kNullAnswer);
}

}  // namespace

Result<std::string> toggle_tracking(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  auto paused = call.args().boolean("paused");
  if (!paused) return fail(std::move(paused.error()));
  db::Database& db = (*state)->db;
  // Only pausing checks the enterprise configuration, and it loads it again on each call. When no
  // configuration loads, pausing is allowed; resuming is never refused.
  if (*paused) {
    const auto config =
        enterprise::load_enterprise_config(enterprise::config_places(call.platform()));
    if (config && !config->allow_pause) return fail("Tracking cannot be paused in Enterprise Mode");
    db::pause_tracking(db);
  } else {
    db::resume_tracking(db);
  }
  // The answer is the state read back after the change, not the requested value.
  return bool_answer(db::is_paused(db));
}

Result<std::string> save_settings(CommandCall& call) {
  auto state = call.state();
  if (!state) return fail(std::move(state.error()));
  const ArgReader& args = call.args();
  // Every argument is read and checked before anything is written, so a missing or malformed one
  // leaves all settings unchanged.
  auto threshold = args.u64("idleThresholdSeconds");
  if (!threshold) return fail(std::move(threshold.error()));
  auto autostart = args.boolean("autostart");
  if (!autostart) return fail(std::move(autostart.error()));
  auto language = args.optional_text("language");
  if (!language) return fail(std::move(language.error()));
  auto theme = args.optional_text("theme");
  if (!theme) return fail(std::move(theme.error()));
  auto palette = args.optional_text("palette");
  if (!palette) return fail(std::move(palette.error()));

  db::Database& db = (*state)->db;
  if (auto saved =
          db::set_setting(*db.conn, db::keys::kIdleThresholdSeconds, std::to_string(*threshold));
      !saved) {
    return fail(std::move(saved.error()));
  }
  // The running tracker takes the new threshold only after the database write has succeeded.
  tracker::store_idle_threshold((*state)->tracker, *threshold);
  // A failing autostart change is only reported on stderr; the command still goes on and can
  // succeed.
  if (auto changed = call.platform().autostart->set_enabled(*autostart); !changed) {
    std::cerr << "Warning: failed to set autostart: " << changed.error() << '\n';
  }
  // The optional settings are written in order, and the first failure stops the rest. The
  // threshold and autostart changes made above stay in place.
  for (const auto& [key, value] :
       {std::pair{db::keys::kLanguage, &*language}, std::pair{db::keys::kTheme, &*theme},
        std::pair{db::keys::kPalette, &*palette}}) {
    if (auto saved = write_optional(db, key, *value); !saved) return fail(std::move(saved.error()));
  }
  return std::string(kNullAnswer);
}

Result<std::string> save_language(CommandCall& call) {
  return save_one_setting(call, db::keys::kLanguage);
}

Result<std::string> save_palette(CommandCall& call) {
  return save_one_setting(call, db::keys::kPalette);
}

}  // namespace quorlane::commands
