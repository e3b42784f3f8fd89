#pragma once
// One quorlane-harness process on pipes for the harness's end-to-end tests: requests written as
// lines, answers read back, its configuration folder kept inside its data folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/ready_wait.hpp"
#include "support/tied_spawn.hpp"

namespace quorlane::harness {

// 2026-03-10 09:00:00 UTC.
inline constexpr std::int64_t kStart = 1773133200000;

// The configuration folder a harness in `data_dir` is given: never the developer's own.
inline std::filesystem::path config_home(const std::filesystem::path& data_dir) {
  return data_dir / "config";
}

// The environment of this test with XDG_CONFIG_HOME replaced.
inline std::vector<std::string> child_environment(const std::filesystem::path& config) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with("XDG_CONFIG_HOME=")) env.emplace_back(*e);
  }
  env.push_back("XDG_CONFIG_HOME=" + config.string());
  return env;
}

// One harness process on pipes, its standard error in `data_dir`/stderr.txt; ended (and waited
// for) by the destructor at the latest.
class HarnessProcess {
 public:
  explicit HarnessProcess(const std::filesystem::path& data_dir,
                          const std::vector<std::string>& mode = {"--stdio"},
                          std::int64_t now_ms = kStart)
      : stderr_path_(data_dir / "stderr.txt") {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const int err = ::open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(err, 0);
    std::vector<std::string> argv = {QUORLANE_HARNESS_PATH, "--data-dir", data_dir.string(),
                                     "--now-ms", std::to_string(now_ms)};
    argv.insert(argv.end(), mode.begin(), mode.end());
    pid_ =
        testing::spawn_tied(argv, {in[0], out[1], err}, child_environment(config_home(data_dir)));
    ::close(err);
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
    serves_stdio_ = mode.size() == 1 && mode[0] == "--stdio";
  }
  ~HarnessProcess() {
    if (to_child_ >= 0) ::close(to_child_);
    ::close(from_child_);
    // Over HTTP the end of its input does not end the harness.
    if (pid_ > 0 && !serves_stdio_) ::kill(pid_, SIGKILL);
    if (pid_ > 0) (void)wait_exit();
  }

  // Sends one request and answers the line that comes back (empty on timeout or end).
  std::string request(const std::string& cmd, const std::string& args = "{}") {
    (void)send_only(cmd, args);
    return read_line();
  }

  // Sends one request without reading its answer; answers the id it was given.
  int send_only(const std::string& cmd, const std::string& args = "{}") {
    const std::string line = R"({"id":)" + std::to_string(++next_id_) + R"(,"cmd":")" + cmd +
                             R"(","args":)" + args + "}\n";
    EXPECT_EQ(::write(to_child_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    return next_id_;
  }

  // The answer of `cmd` without its id: {"ok":..} or {"err":..}.
  std::string answer(const std::string& cmd, const std::string& args = "{}") {
    const std::string prefix = R"({"id":)" + std::to_string(next_id_ + 1) + ",";
    const std::string line = request(cmd, args);
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    return "{" + line.substr(prefix.size());
  }

  // Sends one raw line as it stands and answers the line that comes back.
  std::string send_line(const std::string& line) {
    const std::string framed = line + "\n";
    EXPECT_EQ(::write(to_child_, framed.data(), framed.size()),
              static_cast<ssize_t>(framed.size()));
    return read_line();
  }

  // The next line the harness writes (empty on timeout or end).
  std::string next_line() { return read_line(); }

  // Closes its standard input, as the end of a file of requests does.
  void end_input() { ::close(std::exchange(to_child_, -1)); }

  // Every line the harness writes until its output ends (or a read times out).
  std::vector<std::string> lines_until_end() {
    std::vector<std::string> lines;
    for (std::string line = read_line(); !line.empty(); line = read_line()) lines.push_back(line);
    return lines;
  }

  // What the harness wrote to standard error so far.
  std::string error_output() const {
    std::ifstream in(stderr_path_);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The exit status once the process has ended.
  int wait_exit() {
    int status = 0;
    ::waitpid(std::exchange(pid_, -1), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The exit status when the process ends within `limit`; else it is killed and none is answered.
  std::optional<int> wait_exit_within(std::chrono::milliseconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= give_up) {
        ::kill(pid_, SIGKILL);
        (void)wait_exit();
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string read_line() {
    const auto silence = static_cast<int>(testing::ready_wait(std::chrono::seconds(30)).count());
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      pollfd fd{from_child_, POLLIN, 0};
      if (::poll(&fd, 1, silence) <= 0) return {};
      char chunk[4096];
      const ssize_t n = ::read(from_child_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  std::filesystem::path stderr_path_;
  pid_t pid_ = -1;
  bool serves_stdio_ = true;
  int to_child_ = -1;
  int from_child_ = -1;
  int next_id_ = 0;
  std::string buffer_;
};

}  // namespace quorlane::harness
