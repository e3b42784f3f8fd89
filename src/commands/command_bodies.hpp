#pragma once
// The bodies of the command table, one family per source file. Each reads its parameters in the
// table's order through `call` (the first that cannot be read is the answer), calls the store,
// the reports or the platform, and answers compact JSON. No SQL, no business rule lives here
// beyond what a command itself decides.
// Thread: the shell's loop thread; each body states the locks it takes.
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
Result<std::string> get_available_devices(CommandCall& call);
Result<std::string> export_csv_data(CommandCall& call);

// lifecycle_commands.cpp: wiping the data and leaving the program.
Result<std::string> exit_app(CommandCall& call);

// platform_commands.cpp: the fixed description of this machine.
Result<std::string> get_platform_info(CommandCall& call);
Result<std::string> install_linux_wayland_bridge(CommandCall& call);
Result<std::string> open_macos_accessibility_settings(CommandCall& call);

}  // namespace quorlane::commands
