#pragma once
// Starting a server or program for a test so that it ends with the test: the child is sent
// SIGTERM when the thread that started it ends, however the test's process ends (a sanitizer's
// halt, an exit inside a test, ctest's kill at its time limit). SIGTERM rather than SIGKILL lets
// Xvfb and dbus-daemon remove their lock files and sockets. Header-only so the benchmarks can use
// it without the test library.
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorlane::testing {

// Starts `argv` (looked up in PATH) with `fds` as its standard input, output and error, and
// `env` as its environment when given (this process's otherwise); answers its process id. The
// calling thread must outlive the child: the test's main thread does.
inline pid_t spawn_tied(const std::vector<std::string>& argv, const std::array<int, 3>& fds,
                        const std::optional<std::vector<std::string>>& env = std::nullopt) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  if (env) {
    envp.reserve(env->size() + 1);
    for (const auto& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + argv.at(0));
  if (pid == 0) {
    // Only async-signal-safe calls from here on: the parent may have other threads. A parent
    // that ended before the request took effect would never send the signal.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
    for (int i = 0; i < 3; ++i) {
      if (dup2(fds.at(i), i) < 0) _exit(127);
    }
    if (env) {
      execvpe(args[0], args.data(), envp.data());
    } else {
      execvp(args[0], args.data());
    }
    _exit(127);
  }
  return pid;
}

}  // namespace quorlane::testing
