/*
 * Produces the application context record and lets it be built on a thread with an 8 MiB stack.
 * build_generated_context fills in the fixed values and looks up the window icon.
 * build_context_on_dedicated_thread hands a build function to a new pthread through a BuildJob on
 * the caller's stack, joins the thread and moves the result out.
 */
#include "shell/app_context.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

#include "shell/embedded_files.hpp"

namespace quorlane::shell {

namespace {

constexpr std::size_t kContextStackBytes = std::size_t{8} * 1024 * 1024;
constexpr int kFatalExitCode = 101;

// _Exit ends the process without running destructors or exit handlers; standard error is
// unbuffered, so the line is written first.
[[noreturn]] void die(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  std::_Exit(kFatalExitCode);
}

struct BuildJob {
  const std::function<AppContext()>* build;
  AppContext context;
};

// An exception may not leave a thread's start routine, so any throw from the build ends the
// process here instead.
void* run_build(void* argument) {
  auto* job = static_cast<BuildJob*>(argument);
  try {
    job->context = (*job->build)();
  } catch (...) {
    die("The generated application context failed fatally while it was being created.");
  }
  return nullptr;
}

}  // namespace

AppContext build_generated_context() {
  AppContext context;
  context.product_name = "Quorlane";
  context.version = QUORLANE_VERSION;
  context.identifier = "com.velbo.quorlane";
  context.window.label = "main";
  context.window.url = "index.html";
  context.window.title = "Quorlane - Productivity & Activity Monitor";
  context.window.width = 1120;
  context.window.height = 780;
  context.window.min_width = 860;
  context.window.min_height = 600;
  context.content_security_policy = kContentSecurityPolicy;
  context.window_icon_png = find_program_resource("/app-icon.png").value_or("");
  context.page_file = &find_page_file;
  return context;
}

AppContext build_context_on_dedicated_thread(const std::function<AppContext()>& build) {
  BuildJob job{&build, {}};
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, kContextStackBytes) != 0 ||
      pthread_create(&thread, &attributes, &run_build, &job) != 0) {
    die("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attributes);
  // Joining before returning keeps `job`, which the thread writes through a pointer, alive until
  // the build is done.
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

}  // namespace quorlane::shell
