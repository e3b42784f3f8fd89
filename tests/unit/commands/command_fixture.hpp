#pragma once
// A command table wired as the program wires it, over fakes: a real store in a temporary folder
// with a fixed clock, a fake shell holding `AppState`, a fake desktop and a fake autostart.
// Calls go through the shell, so unknown names get the shell's own rejection.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "commands/app_state.hpp"
#include "commands/command_table.hpp"
#include "commands/read_worker.hpp"
#include "commands/task_runtime.hpp"
#include "google_drive/cloud_config.hpp"
#include "platform/fakes/fake_autostart.hpp"
#include "platform/fakes/fake_desktop.hpp"
#include "platform/platform.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "support/test_database.hpp"
#include "support/test_support.hpp"

namespace quorlane::commands {

class CommandFixture : public ::testing::Test {
 protected:
  // 2026-03-10 12:00:00 UTC.
  static constexpr std::int64_t kNow = 1773144000000;

  CommandFixture();

  // Calls `command` with the JSON `args`, serves the loop until it is answered (at once, by the
  // reading worker or by a task) and answers the framed answer, {"ok":..} or {"err":..}.
  std::string call(std::string_view command, std::string_view args = "{}");
  // The same for a task command.
  std::string call_task(std::string_view command, std::string_view args = "{}");
  // The same with a raw bytes payload.
  std::string call_bytes(std::string_view command);
  // The `err` text of a rejected call, or "ok:<json>" for an accepted one.
  std::string error_of(std::string_view command, std::string_view args = "{}");

  // An interval of the editor "Code" as the consumer holds it open since `start`.
  static db::ActivityInterval editor_interval(std::int64_t start);
  // Makes it the open interval.
  void open_editor_interval(std::int64_t start) {
    *db().current_interval->lock() = editor_interval(start);
  }

  // The rows of the settings table, to show that a call wrote nothing.
  std::int64_t settings_rows() { return store_.query_int("SELECT COUNT(*) FROM app_settings"); }

  // Serves the loop until `id` is answered; "<no answer>" after a minute.
  std::string wait_for(shell::CallId id);

  db::Database& db() { return store_.db(); }
  AppState& state() { return *state_; }

  testing::ScopedTimeZone tz_{"UTC"};
  testing::TestDatabase store_{kNow};
  platform::FakeDesktop desktop_;
  platform::FakeAutostart autostart_;
  platform::Platform platform_;
  // Process-wide and never destroyed, as in the program: its idle threads outlive every test.
  static TaskRuntime& shared_tasks() {
    static TaskRuntime& tasks = *new TaskRuntime;
    return tasks;
  }
  TaskRuntime& tasks_ = shared_tasks();
  // Process-wide as well, so that the report commands read as in the program.
  static ReadWorker& shared_reads() {
    static ReadWorker& reads = *new ReadWorker;
    return reads;
  }
  ReadWorker& reads_ = shared_reads();
  // The built-in client as tests know it; no provider answers at these addresses unless a test
  // points them at its fake.
  google_drive::CloudConfig cloud_{google_drive::endpoints_at("http://127.0.0.1:9"),
                                   "test-client-id", "test-client-secret"};
  shell::FakeShell shell_;
  std::shared_ptr<AppState> state_;
};

}  // namespace quorlane::commands
