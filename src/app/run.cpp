#include "app/run.hpp"

#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "app/shutdown_flush.hpp"
#include "commands/app_state.hpp"
#include "commands/command_table.hpp"
#include "commands/read_worker.hpp"
#include "commands/task_runtime.hpp"
#include "common/app_handle_cell.hpp"
#include "common/file_util.hpp"
#include "db/daily/cache_warmup.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/recording/tracker_event_consumer.hpp"
#include "db/schema/open_database.hpp"
#include "db/settings/setting_keys.hpp"
#include "db/settings/settings.hpp"
#include "enterprise/enterprise_upload.hpp"
#include "google_drive/backup_scheduler.hpp"
#include "platform/instance_lock.hpp"
#include "platform/known_folders.hpp"
#include "shell/app_context.hpp"
#include "shell/download_folder.hpp"
#include "shell/shell.hpp"
#include "shell/tray_handlers.hpp"
#include "tracker/idle_poll.hpp"
#include "tracker/session_listener.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::app {
namespace {

constexpr std::string_view kProductFolder = "Quorlane";
// The web view's storage, inside the database's folder so that all the program's files are in one.
constexpr std::string_view kWebStorageFolder = "WebView";

// Tells the user why nothing started: on standard error, and in the log file where a folder for
// it can be had. Failures of the log are ignored.
void report_open_failure(const platform::KnownFolders& folders, const std::string& error) {
  const std::string message = "Failed to initialize database: " + error;
  std::cerr << message << '\n';
  auto base = folders.local_app_data();
  if (!base) base = folders.roaming_app_data();
  if (!base) return;
  const auto folder = *base / kProductFolder;
  if (!files::create_private_folders(folder)) return;
  (void)files::write_file_atomic(folder / kStartupErrorLog, message, 0600);
}

// Starts the tracker's producers once: the session listener and the idle poll.
void start_tracker_threads(const platform::Platform& platform,
                           const tracker::TrackerControl& control) {
  if (control.running->load()) return;
  control.running->store(true);
  const tracker::TrackerContext context{platform.desktop, platform.clock};
  std::thread(tracker::session_listener_thread, context, control.running,
              tracker::ListenerInputs{platform.session_events, -1})
      .detach();
  std::thread(tracker::idle_poll_loop, context, control.running, control.idle_threshold_seconds,
              tracker::thread_sleep())
      .detach();
}

// Outcome of the one-instance check of the data folder.
struct InstanceCheck {
  std::unique_ptr<platform::InstanceLock> lock;  // held by this start; null when not held
  std::optional<int> exit_code;                  // set when another start already runs
};

// One running tracker per data folder: a start that finds the folder's lock taken asks the
// running one to show its window and ends. A folder that cannot be locked is left to the database
// open, which reports why.
InstanceCheck check_single_instance(const platform::KnownFolders& folders) {
  const auto db_path = db::database_path(folders);
  if (!db_path) return {};
  const auto folder = db_path->parent_path();
  auto lock = platform::InstanceLock::acquire(folder);
  if (!lock) return {};
  if (*lock) return {std::move(**lock), std::nullopt};
  if (platform::ask_running_instance_to_show(folder)) return {nullptr, 0};
  std::cerr << "Quorlane is already running for " << folder.string()
            << " but its window could not be shown\n";
  return {nullptr, 1};
}

// What a killed program left half-written: its scratch files beside the database, and the files
// it was saving into the Downloads folder under their temporary names.
void remove_leftovers(const platform::KnownFolders& folders) {
  if (const auto db_path = db::database_path(folders)) {
    for (const std::string_view prefix : files::kScratchPrefixes) {
      files::remove_pending_files(db_path->parent_path(), prefix);
    }
  }
  if (const auto downloads = shell::user_download_folder()) {
    shell::remove_pending_downloads(*downloads);
  }
}

// The scheduler's real pause.
void sleep_for(std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }

}  // namespace

commands::TaskRuntime& task_runtime() {
  static commands::TaskRuntime& tasks = *new commands::TaskRuntime;
  return tasks;
}

int run(shell::Shell& shell, const platform::Platform& platform,
        const google_drive::CloudConfig& cloud) {
  InstanceCheck instance = check_single_instance(*platform.folders);
  if (instance.exit_code) return *instance.exit_code;
  auto opened = db::open_database(*platform.folders, *platform.clock);
  if (!opened) {
    report_open_failure(*platform.folders, opened.error());
    return 0;
  }
  db::Database db = std::move(*opened);
  remove_leftovers(*platform.folders);
  const std::uint64_t threshold = db::read_idle_threshold_seconds(*db.conn);

  auto channel = std::make_shared<tracker::TrackerChannel>();
  tracker::install_tracker_sender(channel);
  tracker::TrackerControl control;
  tracker::store_idle_threshold(control, threshold);
  start_tracker_threads(platform, control);

  auto app_handle = std::make_shared<AppHandleCell>();
  std::thread(db::run_tracker_event_consumer, channel, db, app_handle).detach();
  std::thread(db::checkpoint_loop, db).detach();
  std::thread(db::run_cache_warmup, db).detach();
  std::thread(google_drive::run_backup_scheduler, db, std::cref(cloud),
              google_drive::SchedulerSleep(sleep_for))
      .detach();
  std::thread(enterprise::run_enterprise_sync_loop, db, enterprise::config_places(platform))
      .detach();

  shell.set_url_opener(platform.url_opener);
  shell.manage(std::make_shared<commands::AppState>(commands::AppState{db, control}));
  shell::AppContext context = shell::build_context_on_dedicated_thread();
  context.stored_appearance = [db] {
    return shell::StoredAppearance{
        db::get_setting(*db.conn, db::keys::kTheme, db::defaults::kTheme),
        db::get_setting(*db.conn, db::keys::kPalette, db::defaults::kPalette),
        db::get_setting(*db.conn, db::keys::kLanguage, db::defaults::kLanguage)};
  };
  if (auto path = db::database_path(*platform.folders)) {
    context.web_storage_folder = path->parent_path() / kWebStorageFolder;
  }
  static commands::ReadWorker& reads = *new commands::ReadWorker;
  const commands::CommandEnv env{
      &platform, &task_runtime(), &cloud,
      [&platform, &cloud](db::Database& db) { shutdown_flush(db, platform, cloud); }, &reads};
  shell.set_command_handler(
      [env](shell::CommandRequest& request) { return commands::invoke_handler(request, env); });
  const shell::TrayHooks hooks{[app_handle](EventSink& app) { app_handle->set(&app); },
                               [&platform, &cloud](shell::Shell& app) {
                                 shutdown_flush(app.state<commands::AppState>()->db, platform,
                                                cloud);
                               }};
  shell.set_setup([hooks](shell::Shell& app) { return shell::setup_tray_and_menu(app, hooks); });
  if (instance.lock) {
    (void)instance.lock->serve(
        [&shell] { shell.post([&shell] { shell::show_main_window(shell); }); });
  }
  // Both exit events run the flush (only the first does anything).
  const int code = shell.run(context, [&platform, &cloud](shell::Shell& app, shell::RunEvent) {
    if (auto state = app.state<commands::AppState>()) shutdown_flush(state->db, platform, cloud);
  });
  // A clean end takes the socket away and lets the next start have the folder.
  instance.lock.reset();
  return code;
}

}  // namespace quorlane::app
