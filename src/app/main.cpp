// Process entry of the desktop program: a command-line enrolment ends here at once; otherwise the
// Linux backends in one bundle, the GTK shell, and the start-up that runs until the event loop
// ends. Every object here lives until the process ends; the worker threads are never joined, so the
// process ends without running destructors.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/enroll_command_line.hpp"
#include "app/run.hpp"
#include "common/clock.hpp"
#include "google_drive/cloud_config.hpp"
#include "platform/autostart.hpp"
#include "platform/dbus/session_bus_events.hpp"
#include "platform/linux_known_folders.hpp"
#include "platform/platform.hpp"
#include "platform/url_opener.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace {

[[noreturn]] void end_process(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlane;
  auto* folders = platform::make_linux_known_folders().release();
  auto* bundle = new platform::Platform;
  bundle->folders = folders;
  if (auto executable = platform::current_executable()) bundle->executable = *executable;
  const std::vector<std::string> args(argv, argv + argc);
  if (auto code = app::run_enroll_command_line(args, enterprise::config_places(*bundle), std::cout,
                                               std::cerr)) {
    std::cout.flush();
    end_process(*code);
  }
  auto desktop = platform::make_x11_desktop("");
  if (!desktop) {
    std::fprintf(stderr, "%s\n", desktop.error().c_str());
    end_process(1);
  }
  auto shell = shell::gtk::make_gtk_shell();
  if (!shell) {
    std::fprintf(stderr, "%s\n", shell.error().c_str());
    end_process(1);
  }
  bundle->clock = &SystemClock::instance();
  bundle->desktop = desktop->release();
  bundle->session_events = platform::make_session_bus_events({}).release();
  bundle->autostart =
      platform::make_xdg_autostart(*folders, platform::current_executable()).release();
  bundle->url_opener = platform::make_xdg_url_opener().release();
  const auto* cloud = new google_drive::CloudConfig(google_drive::default_cloud_config());
  end_process(app::run(*shell->release(), *bundle, *cloud));
}
