/*
 * Wires the shared command fixture: the platform takes its clock and folders from the temporary
 * store and its desktop and autostart from fakes, and the fake shell manages a shared AppState
 * over the store's database. Every call goes through the program's handler, with the task runtime,
 * the cloud settings, a shutdown flush and the reading worker. A test sends a call through the
 * shell, then keeps draining the loop until that call's answer arrives or a minute passes.
 */
#include "command_fixture.hpp"

#include <thread>

#include "app/shutdown_flush.hpp"
#include "common/json_reader.hpp"

namespace quorlane::commands {

CommandFixture::CommandFixture() {
  platform_.clock = &store_.clock();
  platform_.desktop = &desktop_;
  platform_.folders = &store_.folders();
  platform_.autostart = &autostart_;
  state_ = std::make_shared<AppState>(AppState{store_.db(), tracker::TrackerControl{}});
  shell_.manage(state_);
  shell_.set_command_handler([this](shell::CommandRequest& request) {
    return invoke_handler(request, CommandEnv{&platform_, &tasks_, &cloud_,
                                              [this](db::Database& db) {
                                                app::shutdown_flush(db, platform_, cloud_);
                                              },
                                              &reads_});
  });
}

db::ActivityInterval CommandFixture::editor_interval(std::int64_t start) {
  db::ActivityInterval interval;
  interval.start_time = start;
  interval.end_time = start;
  interval.os_platform = "linux";
  interval.device_name = "box";
  interval.process_name = "code";
  interval.app_name = "Code";
  interval.window_title = "main.cpp \"x\"";
  interval.site_domain = "github.com";
  interval.category = "Core Work";
  interval.window_state = "normal";
  interval.end_reason = "app_switch";
  return interval;
}

std::string CommandFixture::call(std::string_view command, std::string_view args) {
  auto payload = json::parse_strict(args);
  EXPECT_TRUE(payload) << args;
  return wait_for(shell_.call(std::string(command), std::move(*payload)));
}

std::string CommandFixture::call_task(std::string_view command, std::string_view args) {
  // Immediate and task commands both answer through the shell, so the same polling serves both.
  return call(command, args);
}

std::string CommandFixture::call_bytes(std::string_view command) {
  return wait_for(shell_.call(std::string(command), shell::Bytes{0xFF, 0x00}));
}

std::string CommandFixture::wait_for(shell::CallId id) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    shell_.drain();
    if (const auto answer = shell_.answer_of(id)) return shell::frame_answer(*answer);
    if (std::chrono::steady_clock::now() > give_up) return "<no answer>";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string CommandFixture::error_of(std::string_view command, std::string_view args) {
  std::string framed = call(command, args);
  auto parsed = json::parse_strict(framed);
  if (!parsed) return framed;
  if (const auto* err = json::find_member(*parsed, "err")) return err->get<std::string>();
  // For an accepted answer such as {"ok":null} (11 characters), dropping the 6 characters of
  // {"ok": and the closing brace leaves null, which gives "ok:null".
  return "ok:" + framed.substr(6, framed.size() - 7);
}

}  // namespace quorlane::commands
