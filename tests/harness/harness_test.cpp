// End-to-end tests of quorlane-harness over standard input and output: the program's own start-up
// with a fake desktop, fed tracker events and read back through its commands.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.hpp"

extern char** environ;

namespace quorlane::harness {
namespace {

// 2026-03-10 09:00:00 UTC.
constexpr std::int64_t kStart = 1773133200000;

// The configuration folder a harness in `data_dir` is given: never the developer's own.
std::filesystem::path config_home(const std::filesystem::path& data_dir) {
  return data_dir / "config";
}

// The environment of this test with XDG_CONFIG_HOME replaced.
std::vector<std::string> child_environment(const std::filesystem::path& config) {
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
  explicit HarnessProcess(const std::filesystem::path& data_dir, std::int64_t now_ms = kStart)
      : stderr_path_(data_dir / "stderr.txt") {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string dir = data_dir.string();
    const std::string now = std::to_string(now_ms);
    const char* argv[] = {QUORLANE_HARNESS_PATH, "--data-dir", dir.c_str(), "--now-ms",
                          now.c_str(),           "--stdio",    nullptr};
    const std::vector<std::string> env = child_environment(config_home(data_dir));
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    EXPECT_EQ(
        ::posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
  }
  ~HarnessProcess() {
    ::close(to_child_);
    ::close(from_child_);
    if (pid_ > 0) (void)wait_exit();
  }

  // Sends one request and answers the line that comes back (empty on timeout or end).
  std::string request(const std::string& cmd, const std::string& args = "{}") {
    const std::string line = R"({"id":)" + std::to_string(++next_id_) + R"(,"cmd":")" + cmd +
                             R"(","args":)" + args + "}\n";
    EXPECT_EQ(::write(to_child_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    return read_line();
  }

  // The answer of `cmd` without its id: {"ok":..} or {"err":..}.
  std::string answer(const std::string& cmd, const std::string& args = "{}") {
    const std::string prefix = R"({"id":)" + std::to_string(next_id_ + 1) + ",";
    const std::string line = request(cmd, args);
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    return "{" + line.substr(prefix.size());
  }

  // What the harness wrote to standard error so far.
  std::string error_output() const {
    std::ifstream in(stderr_path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The exit status once the process has ended.
  int wait_exit() {
    int status = 0;
    ::waitpid(std::exchange(pid_, -1), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string read_line() {
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      pollfd fd{from_child_, POLLIN, 0};
      if (::poll(&fd, 1, 30'000) <= 0) return {};
      char chunk[4096];
      const ssize_t n = ::read(from_child_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  std::filesystem::path stderr_path_;
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  int next_id_ = 0;
  std::string buffer_;
};

std::string sample(const char* process, const char* title, std::int64_t at) {
  return std::string(R"({"type":"Sample","process_name":")") + process + R"(","window_title":")" +
         title + R"(","window_state":"normal","timestamp_ms":)" + std::to_string(at) +
         R"(,"monitor_count":1})";
}

// The end reasons of the stored rows, in id order, read from the file itself.
std::vector<std::string> stored_end_reasons(const std::filesystem::path& data_dir) {
  sqlite3* db = nullptr;
  std::vector<std::string> reasons;
  const auto path = (data_dir / "Quorlane" / "quorlane.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT end_reason FROM activity_intervals ORDER BY id", -1, &stmt,
                       nullptr);
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      reasons.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return reasons;
}

TEST(HarnessTest, RecordedSamplesReachTheCommands) {
  testing::TempDir dir;
  HarnessProcess harness(dir.path());
  EXPECT_EQ(harness.answer("harness_event", sample("code", "main.cpp - Code", kStart)),
            R"({"ok":null})");
  EXPECT_EQ(harness.answer("harness_set_now", R"({"nowMs":1773133290000})"), R"({"ok":null})");
  EXPECT_EQ(harness.answer("get_current_status"),
            R"({"ok":{"app_name":"Visual Studio Code","window_title":"main.cpp - Code",)"
            R"("site_domain":null,"category":"Core Work","is_idle":false,"is_paused":false,)"
            R"("elapsed_seconds":90,"current_idle_seconds":0}})");
  EXPECT_EQ(harness.answer("harness_event",
                           sample("firefox", "GitHub - Mozilla Firefox", kStart + 90'000)),
            R"({"ok":null})");
  EXPECT_EQ(harness.answer("harness_emitted"),
            R"({"ok":[{"event":"activity-updated","payload":null},)"
            R"({"event":"activity-updated","payload":null}]})");
  EXPECT_EQ(stored_end_reasons(dir.path()), std::vector<std::string>{"app_switch"});

  // 30 s later the day shows the stored minute and a half and the live part of the browser.
  EXPECT_EQ(harness.answer("harness_set_now", R"({"nowMs":1773133320000})"), R"({"ok":null})");
  const std::string day = R"({"startMs":1773100800000,"endMs":1773187199999,"deviceName":"all"})";
  const std::string summary = harness.answer("get_dashboard_summary", day);
  EXPECT_TRUE(summary.starts_with(R"({"ok":{"total_active_seconds":120,"total_idle_seconds":0,)"))
      << summary;
  const std::string timeline = harness.answer("get_day_timeline", day);
  EXPECT_TRUE(timeline.starts_with(R"({"ok":[{"id":1,"start_time":1773133200000,)"
                                   R"("end_time":1773133290000,"duration_seconds":90,)"))
      << timeline;
  EXPECT_NE(timeline.find(R"({"id":0,"start_time":1773133290000,"end_time":1773133320000,)"
                          R"("duration_seconds":30,)"),
            std::string::npos)
      << timeline;
}

TEST(HarnessTest, RequestFaultsComeBackAsErrorTexts) {
  testing::TempDir dir;
  HarnessProcess harness(dir.path());
  EXPECT_EQ(harness.answer("get_settings", R"({"ignored":1})"),
            R"({"ok":{"idle_threshold_seconds":30,"autostart":false,"language":"en",)"
            R"("theme":"system","palette":"default"}})");
  EXPECT_EQ(harness.answer("toggle_tracking", R"({"paused":1.0})"),
            R"({"err":"invalid args `paused` for command `toggle_tracking`: invalid type: )"
            R"(floating point `1.0`, expected a boolean"})");
  EXPECT_EQ(harness.answer("save_theme"),
            R"({"err":"invalid args `theme` for command `save_theme`: command save_theme )"
            R"(missing required key theme"})");
  EXPECT_EQ(harness.answer("Get_Settings"), R"({"err":"Command Get_Settings not found"})");
  EXPECT_EQ(harness.answer("harness_event", R"({"type":"Sample"})"),
            R"({"err":"missing `timestamp_ms`"})");
}

TEST(HarnessTest, ExitClosesTheOpenIntervalAsShutdown) {
  testing::TempDir dir;
  HarnessProcess harness(dir.path());
  EXPECT_EQ(harness.answer("harness_event", sample("code", "a.cpp - Code", kStart)),
            R"({"ok":null})");
  EXPECT_EQ(harness.answer("harness_set_now", R"({"nowMs":1773133245000})"), R"({"ok":null})");
  EXPECT_EQ(harness.answer("harness_checkpoint"), R"({"ok":null})");
  EXPECT_EQ(harness.answer("harness_set_now", R"({"nowMs":1773133260000})"), R"({"ok":null})");
  EXPECT_EQ(harness.answer("harness_exit"), R"({"ok":null})");
  EXPECT_EQ(harness.wait_exit(), 0);
  EXPECT_EQ(stored_end_reasons(dir.path()), std::vector<std::string>{"shutdown"});
}

std::string event(const char* type, std::int64_t at, const char* reason = nullptr) {
  std::string text =
      std::string(R"({"type":")") + type + R"(","timestamp_ms":)" + std::to_string(at);
  if (reason != nullptr) text += std::string(R"(,"reason":")") + reason + '"';
  return text + "}";
}

struct StoredSpan {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t seconds = 0;
  std::string app;
  std::string reason;
  bool operator==(const StoredSpan&) const = default;
};

void PrintTo(const StoredSpan& s, std::ostream* os) {
  *os << "{" << s.start << ".." << s.end << " " << s.seconds << "s " << s.app << " " << s.reason
      << "}";
}

std::vector<StoredSpan> stored_spans(const std::filesystem::path& data_dir) {
  sqlite3* db = nullptr;
  std::vector<StoredSpan> spans;
  const auto path = (data_dir / "Quorlane" / "quorlane.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT start_time, end_time, duration_seconds, app_name, end_reason "
                       "FROM activity_intervals ORDER BY start_time",
                       -1, &stmt, nullptr);
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      spans.push_back({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1),
                       sqlite3_column_int64(stmt, 2),
                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)),
                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4))});
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return spans;
}

// A desktop session as a user lives it: work, switch, go idle while a checkpoint runs, come back
// by clicking another window, lock, unlock, quit; start again after input stopped before the
// start. The stored rows leave no gap and overlap nowhere, except while locked and while the
// program did not run.
TEST(HarnessTest, AScriptedSessionIsStoredWithoutGapOrOverlap) {
  testing::TempDir dir;
  constexpr std::int64_t s = 1000;
  const auto set_now = [](HarnessProcess& h, std::int64_t at) {
    EXPECT_EQ(h.answer("harness_set_now", R"({"nowMs":)" + std::to_string(at) + "}"),
              R"({"ok":null})");
  };
  {
    HarnessProcess run(dir.path());
    const auto send = [&run](const std::string& e) {
      EXPECT_EQ(run.answer("harness_event", e), R"({"ok":null})") << e;
    };
    send(sample("code", "main.cpp - Code", kStart));
    set_now(run, kStart + 60 * s);
    EXPECT_EQ(run.answer("harness_checkpoint"), R"({"ok":null})");
    send(sample("firefox", "GitHub - Mozilla Firefox", kStart + 90 * s));
    set_now(run, kStart + 150 * s);
    EXPECT_EQ(run.answer("harness_checkpoint"), R"({"ok":null})");
    send(event("IdleStarted", kStart + 140 * s));               // back-dated past the checkpoint
    send(sample("code", "main.cpp - Code", kStart + 200 * s));  // back by a click
    send(event("IdleEnded", kStart + 200 * s + 900));
    send(event("Away", kStart + 260 * s, "screen_locked"));
    send(sample("code", "main.cpp - Code", kStart + 400 * s));  // unlocked
    set_now(run, kStart + 460 * s);
    EXPECT_EQ(run.answer("harness_exit"), R"({"ok":null})");
    EXPECT_EQ(run.wait_exit(), 0);
  }
  {
    HarnessProcess run(dir.path(), kStart + 600 * s);
    EXPECT_EQ(run.answer("harness_event", event("IdleStarted", kStart + 550 * s)),
              R"({"ok":null})");
    EXPECT_EQ(run.answer("harness_event", sample("steam", "Steam", kStart + 640 * s)),
              R"({"ok":null})");
    set_now(run, kStart + 700 * s);
    EXPECT_EQ(run.answer("harness_exit"), R"({"ok":null})");
    EXPECT_EQ(run.wait_exit(), 0);
  }
  const std::int64_t t = kStart;
  const std::vector<StoredSpan> expected = {
      {t, t + 90 * s, 90, "Visual Studio Code", "app_switch"},
      {t + 90 * s, t + 140 * s, 50, "Mozilla Firefox", "app_switch"},
      {t + 140 * s, t + 200 * s, 60, "Away / Idle", "idle_timeout"},
      {t + 200 * s, t + 260 * s, 60, "Visual Studio Code", "screen_locked"},
      {t + 400 * s, t + 460 * s, 60, "Visual Studio Code", "shutdown"},
      {t + 600 * s, t + 640 * s, 40, "Away / Idle", "idle_timeout"},
      {t + 640 * s, t + 700 * s, 60, "Steam", "shutdown"},
  };
  EXPECT_EQ(stored_spans(dir.path()), expected);
}

std::string settings_args(bool autostart) {
  return std::string(R"({"idleThresholdSeconds":30,"autostart":)") +
         (autostart ? "true" : "false") + "}";
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The harness kept the autostart entry in memory, so the entry the program writes, its Exec line
// and the warning when writing fails were never seen end to end.
TEST(HarnessTest, AutostartWritesAndRemovesTheXdgEntryUnderTheConfigFolder) {
  testing::TempDir dir;
  const auto entry = config_home(dir.path()) / "autostart" / "quorlane.desktop";
  HarnessProcess harness(dir.path());
  EXPECT_EQ(harness.answer("save_settings", settings_args(true)), R"({"ok":null})");
  const std::string text = read_text(entry);
  const std::string exec =
      "\nExec=\"" + std::filesystem::canonical(QUORLANE_HARNESS_PATH).string() + "\"\n";
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
  EXPECT_NE(text.find(exec), std::string::npos) << text;
  EXPECT_NE(harness.answer("get_settings").find(R"("autostart":true)"), std::string::npos);

  EXPECT_EQ(harness.answer("save_settings", settings_args(false)), R"({"ok":null})");
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_NE(harness.answer("get_settings").find(R"("autostart":false)"), std::string::npos);
  EXPECT_EQ(harness.error_output().find("Warning"), std::string::npos) << harness.error_output();
}

TEST(HarnessTest, AutostartThatCannotBeWrittenIsAWarningAndTheSettingsAreStillSaved) {
  testing::TempDir dir;
  std::filesystem::create_directories(config_home(dir.path()));
  std::ofstream(config_home(dir.path()) / "autostart") << "a file where the folder belongs";
  HarnessProcess harness(dir.path());
  EXPECT_EQ(harness.answer("save_settings", R"({"idleThresholdSeconds":45,"autostart":true})"),
            R"({"ok":null})");
  EXPECT_TRUE(harness.answer("get_settings")
                  .starts_with(R"({"ok":{"idle_threshold_seconds":45,"autostart":false,)"));
  EXPECT_TRUE(harness.error_output().starts_with(
      "Warning: failed to set autostart: Failed to open autostart folder: "))
      << harness.error_output();
}

}  // namespace
}  // namespace quorlane::harness
