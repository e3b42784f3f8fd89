// End-to-end tests of quorlane-harness over standard input and output: the program's own start-up
// with a fake desktop, fed tracker events and read back through its commands.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.hpp"

extern char** environ;

namespace quorlane::harness {
namespace {

// 2026-03-10 09:00:00 UTC.
constexpr std::int64_t kStart = 1773133200000;

// One harness process on pipes; ended (and waited for) by the destructor at the latest.
class HarnessProcess {
 public:
  explicit HarnessProcess(const std::filesystem::path& data_dir) {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string dir = data_dir.string();
    const std::string now = std::to_string(kStart);
    const char* argv[] = {QUORLANE_HARNESS_PATH, "--data-dir", dir.c_str(), "--now-ms",
                          now.c_str(),           "--stdio",    nullptr};
    EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ),
              0);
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

// The backup commands on real files: an export of one harness imported into another, and the
// faults the page can meet.
TEST(HarnessTest, BackupFileMovesRecordsBetweenDataFolders) {
  testing::TempDir source_dir;
  testing::TempDir target_dir;
  std::string exported;
  {
    HarnessProcess source(source_dir.path());
    EXPECT_EQ(source.answer("harness_event", sample("code", "a.cpp - Code", kStart)),
              R"({"ok":null})");
    EXPECT_EQ(source.answer("harness_event",
                            sample("firefox", "Docs - Mozilla Firefox", kStart + 120'000)),
              R"({"ok":null})");
    const std::string answer = source.answer("export_backup_data", R"({"startMs":null})");
    ASSERT_TRUE(answer.starts_with(R"({"ok":"{\n  \"metadata\": {\n)")) << answer;
    EXPECT_NE(answer.find(R"(\"total_intervals\": 1\n)"), std::string::npos) << answer;
    EXPECT_NE(answer.find(R"(\"process_name\": \"code\")"), std::string::npos) << answer;
    exported = answer.substr(6, answer.size() - 7);  // the JSON string of the file
    EXPECT_EQ(source.answer("export_backup_data", R"({"startMs":1,"endMs":"2"})"),
              R"({"err":"invalid args `endMs` for command `export_backup_data`: invalid type: )"
              R"(string \"2\", expected i64"})");
  }
  HarnessProcess target(target_dir.path());
  const std::string import_args = R"({"jsonContent":)" + exported + "}";
  EXPECT_EQ(target.answer("import_backup_data", import_args),
            R"({"ok":{"total_records":1,"imported_count":1,"skipped_duplicates":0,)"
            R"("days_recalculated":1}})");
  EXPECT_EQ(target.answer("import_backup_data", import_args),
            R"({"ok":{"total_records":1,"imported_count":0,"skipped_duplicates":1,)"
            R"("days_recalculated":0}})");
  EXPECT_EQ(target.answer("import_backup_data", R"({"jsonContent":"{\"intervals\":[]}"})"),
            R"({"err":"Dữ liệu sao lưu không đúng định dạng JSON hợp lệ"})");
  EXPECT_EQ(target.answer("import_backup_data", R"({"content":"[]"})"),
            R"({"err":"invalid args `jsonContent` for command `import_backup_data`: command )"
            R"(import_backup_data missing required key jsonContent"})");
  EXPECT_EQ(stored_end_reasons(target_dir.path()), std::vector<std::string>{"app_switch"});
}

}  // namespace
}  // namespace quorlane::harness
