/*
 * Works out the device's name from the first usable source in this order: the environment
 * variables COMPUTERNAME and HOSTNAME, then /etc/hostname, then the output of the hostname
 * command, else "Desktop-PC". The sources come in as DeviceNameSources, so callers can replace
 * them; system_device_name_sources supplies the real readers. device_name computes the name once
 * and returns that same name for the rest of the process.
 */
#include "tracker/device_name.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/text.hpp"

namespace quorlane::tracker {
namespace {

constexpr std::string_view kFallbackName = "Desktop-PC";
constexpr std::string_view kLocalSuffix = ".local";

// A usable name from an environment value or file: valid UTF-8 and not blank.
std::optional<std::string> usable_text(const std::optional<std::string>& raw) {
  // Invalid UTF-8 rejects this source outright so that the next source is tried, whereas command
  // output is repaired instead.
  if (!raw || !text::is_valid_utf8(*raw)) return std::nullopt;
  const std::string_view trimmed = text::trim(*raw);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// The command's output with invalid sequences replaced, trimmed, one ".local" suffix removed.
std::optional<std::string> usable_command_output(const std::optional<std::string>& raw) {
  if (!raw) return std::nullopt;
  const std::string decoded = text::to_valid_utf8(*raw);
  std::string_view name = text::trim(decoded);
  if (name.empty()) return std::nullopt;
  // For example, "  laptop.local\n" trims to "laptop.local" and then becomes "laptop". Only one
  // suffix is removed, so "x.local.local" gives "x.local". The second trim turns "host .local"
  // into "host".
  if (name.ends_with(kLocalSuffix)) name.remove_suffix(kLocalSuffix.size());
  name = text::trim(name);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> read_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> read_whole_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  // Only a read error fails here; an empty file gives an empty string, which usable_text then
  // rejects.
  if (in.bad()) return std::nullopt;
  return content.str();
}

// Reads the pipe until its writer closes it.
std::string drain(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return out;
    }
  }
}

bool exited_cleanly(pid_t pid) {
  int status = 0;
  // Interrupted waits are retried; any other wait failure counts as an unclean exit.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // An exit by signal or with a nonzero status discards the captured output.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `program` found on PATH with no arguments: standard input and error on /dev/null, standard
// output captured through a pipe.
std::optional<std::string> capture_command(const char* program) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child except through the dup2 onto standard output.
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its write end, or drain would never see end of file after the child
  // exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out = drain(fds[0]);
  close(fds[0]);
  if (!exited_cleanly(pid)) return std::nullopt;
  return out;
}

}  // namespace

DeviceNameSources system_device_name_sources() {
  return {read_environment, read_whole_file, capture_command};
}

std::string init_device_name(const DeviceNameSources& sources) {
  for (const char* variable : {"COMPUTERNAME", "HOSTNAME"}) {
    if (auto name = usable_text(sources.environment(variable))) return *name;
  }
  if (auto name = usable_text(sources.read_file("/etc/hostname"))) return *name;
  if (auto name = usable_command_output(sources.run_command("hostname"))) return *name;
  return std::string(kFallbackName);
}

std::string init_device_name() { return init_device_name(system_device_name_sources()); }

std::string device_name() {
  // The name is built once, even if several threads make the first call together, and is never
  // destroyed, so it can still be read during static destruction. Each call returns a copy.
  static const auto* name = new std::string(init_device_name());
  return *name;
}

}  // namespace quorlane::tracker
