#pragma once
// Servers the X11 suite and the tracker benchmark start for themselves: a child process, an Xvfb
// display on a free number and a private D-Bus daemon. Each is stopped by its destructor.
// Header-only so the benchmark can use it without the test library.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "common/unique_fd.hpp"
#include "support/ready_wait.hpp"
#include "support/tied_spawn.hpp"

namespace quorlane::testing {

// A started program, stopped with SIGTERM (then SIGKILL) when destroyed, and sent SIGTERM when
// this process ends without destroying it.
class ChildProcess {
 public:
  // Starts `argv` (looked up in PATH) with standard input, output and error on /dev/null;
  // `stdout_to` and `stderr_to` (when not -1) become its standard output and error instead.
  explicit ChildProcess(const std::vector<std::string>& argv, int stdout_to = -1,
                        int stderr_to = -1) {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) throw std::runtime_error("cannot open /dev/null");
    try {
      pid_ = spawn_tied(
          argv, {null, stdout_to >= 0 ? stdout_to : null, stderr_to >= 0 ? stderr_to : null});
    } catch (...) {
      close(null);
      throw;
    }
    close(null);
  }
  ~ChildProcess() { stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }

  // Waits until the process ends by itself.
  void wait() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // The exit code once the process has ended by itself (-1 when a signal ended it); none while
  // it runs. The process is then reaped.
  std::optional<int> exit_status() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return exit_code_;
  }

  // True once the process has ended (it is then reaped).
  bool exited() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ <= 0;
  }

  // Ends the process and waits for it; does nothing the second time.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

// Reads one line from `fd`, waiting at most 10 s (times the machine's factor) in all; none when
// the writer closes its end first or the time runs out.
inline std::optional<std::string> try_read_line(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + ready_wait(std::chrono::seconds(10));
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return std::nullopt;
}

// The same, for a server that must answer.
inline std::string read_line(int fd) {
  auto line = try_read_line(fd);
  if (!line) throw std::runtime_error("no answer from a started server");
  return *line;
}

// The pipe a server writes its address into.
class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    close_write();
    close(fds_[0]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  [[nodiscard]] int read_end() const { return fds_[0]; }
  [[nodiscard]] int write_end() const { return fds_[1]; }
  void close_write() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Holds display number `number` for this process until the answer is closed, also while its Xvfb
// is down (stopped to be started again on the same number): every XvfbServer on the machine passes
// over a number held by another. The hold is a name in the abstract socket namespace, which the
// kernel frees when the process ends however it ends, and which leaves nothing in /tmp. Invalid
// when another process holds the number.
inline UniqueFd hold_display(int number) {
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays '\0': the abstract namespace.
  const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                   "quorlane-test-display-%d", number);
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  if (fd.valid() && bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0) {
    return UniqueFd();
  }
  return fd;
}

// An Xvfb server of 1280 x 800 pixels, local sockets only, on a free display number.
class XvfbServer {
 public:
  // Picks free display numbers at random from a range the system's own displays do not use, and
  // tries another one when another test holds it or another server took it first.
  XvfbServer() {
    std::random_device seed;
    std::mt19937 pick(seed());
    for (int attempt = 0; attempt < 50 && !process_; ++attempt) {
      const int number = std::uniform_int_distribution<int>(300, 899)(pick);
      UniqueFd hold = hold_display(number);
      if (!hold.valid()) continue;
      std::array<char, 32> path{};
      std::snprintf(path.data(), path.size(), "/tmp/.X11-unix/X%d", number);
      if (std::filesystem::exists(path.data())) continue;
      std::snprintf(path.data(), path.size(), "/tmp/.X%d-lock", number);
      if (std::filesystem::exists(path.data())) continue;
      std::array<char, 16> name{};
      std::snprintf(name.data(), name.size(), ":%d", number);  // std::string + trips g++ 12
      display_ = name.data();
      start();
      if (process_) hold_ = std::move(hold);
    }
    if (!process_) throw std::runtime_error("cannot start Xvfb: " + failure_);
  }
  [[nodiscard]] const std::string& display() const { return display_; }
  [[nodiscard]] pid_t pid() const { return process_->pid(); }
  // What the last Xvfb that failed to start wrote to its standard error.
  [[nodiscard]] const std::string& failure() const { return failure_; }
  void stop() { process_->stop(); }
  // Starts the server again on the same display number, which this process held meanwhile;
  // false when that fails.
  bool restart() {
    process_.reset();
    start();
    return process_ != nullptr;
  }

 private:
  // Starts Xvfb on `display_` and waits until it accepts clients; leaves `process_` null when the
  // number was taken. Xvfb writes its number to -displayfd only once it listens, and nothing when
  // another server holds the number: that server's socket must not pass for ours, or this test
  // loses its display when the other test ends.
  void start() {
    Pipe ready;
    // Its error output in memory, read back when it fails: nothing of it lands in /tmp.
    const int errors = memfd_create("xvfb-errors", MFD_CLOEXEC);
    // -noreset: a bare server resets itself whenever its last client leaves, and may refuse a
    // client that connects meanwhile; a desktop's own clients never let that happen.
    auto process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", display_, "-displayfd", "1", "-nolisten", "tcp",
                                 "-noreset", "-screen", "0", "1280x800x24"},
        ready.write_end(), errors);
    ready.close_write();
    if (try_read_line(ready.read_end()) == display_.substr(1)) {
      process_ = std::move(process);
    } else {
      process.reset();
      failure_.clear();
      std::array<char, 4096> chunk{};
      for (ssize_t n = pread(errors, chunk.data(), chunk.size(), 0); n > 0;
           n = pread(errors, chunk.data(), chunk.size(), static_cast<off_t>(failure_.size()))) {
        failure_.append(chunk.data(), static_cast<std::size_t>(n));
      }
    }
    if (errors >= 0) close(errors);
  }

  UniqueFd hold_;  // destroyed last: the number is held until the server has ended
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
  std::string failure_;
};

// A private D-Bus daemon with the session configuration; `address()` is its bus address.
class DbusDaemon {
 public:
  DbusDaemon() {
    Pipe out;
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--print-address", "--nofork"},
        out.write_end());
    out.close_write();
    address_ = read_line(out.read_end());
  }
  [[nodiscard]] const std::string& address() const { return address_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string address_;
};

}  // namespace quorlane::testing
