#pragma once
// The bodies of the command table, one family per source file. Each reads its parameters in the
// table's order through `call` (the first that cannot be read is the answer), calls the store,
// the reports or the platform, and answers compact JSON. No SQL, no business rule lives here
// beyond what a command itself decides.
// Thread: the shell's loop thread; each body states the locks it takes.
#include <optional>
#include <string>

#include "commands/command_call.hpp"
#include "common/result.hpp"

namespace quorlane::commands {

// status_commands.cpp: reading the live status and stored preferences.
Result<std::string> get_current_status(CommandCall& call);
Result<std::string> get_settings(CommandCall& call);
Result<std::string> save_theme(CommandCall& call);
Result<std::string> get_profile(CommandCall& call);
Result<std::string> get_earliest_timestamp(CommandCall& call);

// tracking_commands.cpp: pausing, resuming and the settings form.
Result<std::string> toggle_tracking(CommandCall& call);
Result<std::string> save_settings(CommandCall& call);
Result<std::string> save_language(CommandCall& call);
Result<std::string> save_palette(CommandCall& call);

// profile_commands.cpp: the user profile and the company card.
Result<std::string> save_profile(CommandCall& call);
Result<std::string> get_company_info(CommandCall& call);
Result<std::string> save_company_info(CommandCall& call);

// report_commands.cpp: report builders bound to their arguments.
Result<std::string> get_dashboard_summary(CommandCall& call);
Result<std::string> get_day_timeline(CommandCall& call);
Result<std::string> get_recent_activities(CommandCall& call);
Result<std::string> get_periodic_report(CommandCall& call);
Result<std::string> get_lifetime_overview(CommandCall& call);
Result<std::string> get_available_devices(CommandCall& call);
Result<std::string> export_csv_data(CommandCall& call);

// The device filter of the day view: none (every device) for an absent or blank name or "all" in
// any ASCII letter case; otherwise the name trimmed of Unicode white space, case kept.
[[nodiscard]] std::optional<std::string> device_filter(
    const std::optional<std::string>& device_name);

// lifecycle_commands.cpp: wiping the data and leaving the program.
Result<std::string> clear_all_data(CommandCall& call);
Result<std::string> exit_app(CommandCall& call);

// backup_commands.cpp: backup files, run as tasks (the work takes the `conn` lock only).
// `import_chosen_backup` imports, as `import_backup_data` imports its text, the file of the given
// name that the user chose in the program's own file chooser (the page's in its window), read by
// the program as the page reads a file as text and under the import ceiling of backup_pieces.hpp.
Result<std::string> export_backup_data(CommandCall& call);
Result<std::string> import_backup_data(CommandCall& call);
Result<std::string> import_chosen_backup(CommandCall& call);

// backup_piece_commands.cpp: a backup file too large for one page message, handed over in pieces
// (each staged at once) and then imported as a task, as `import_backup_data` imports its text.
Result<std::string> import_backup_piece(CommandCall& call);
Result<std::string> import_backup_pieces(CommandCall& call);

// cloud_commands.cpp: the cloud-drive status and settings, the sign-in, upload and restore (the
// last three are tasks).
Result<std::string> google_get_status(CommandCall& call);
Result<std::string> google_save_settings(CommandCall& call);
Result<std::string> google_disconnect(CommandCall& call);
Result<std::string> google_start_auth(CommandCall& call);
Result<std::string> google_backup_now(CommandCall& call);
Result<std::string> google_restore_latest(CommandCall& call);

// enterprise_commands.cpp: the organisation's hold on this device.
Result<std::string> get_enterprise_status(CommandCall& call);
Result<std::string> enterprise_sync_now(CommandCall& call);
Result<std::string> enterprise_enroll(CommandCall& call);

// platform_commands.cpp: the fixed description of this machine.
Result<std::string> get_platform_info(CommandCall& call);
Result<std::string> install_linux_wayland_bridge(CommandCall& call);
Result<std::string> open_macos_accessibility_settings(CommandCall& call);

}  // namespace quorlane::commands
