// End-to-end tests of quorlane-harness over standard input and output: the program's own start-up
// with a fake desktop, fed tracker events and read back through its commands.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness_process.hpp"
#include "http_harness.hpp"
#include "support/fake_http_server.hpp"
#include "support/test_support.hpp"

namespace quorlane::harness {
namespace {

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

// A value nested 100,000 deep followed by another member crashed the harness (exit 139); now the
// line is refused like any malformed line and the harness goes on serving.
TEST(HarnessTest, DeeplyNestedRequestLinesAreRefusedAndServingGoesOn) {
  testing::TempDir dir;
  HarnessProcess harness(dir.path());
  const std::size_t depth = 100'000;
  struct Case {
    const char* label;
    std::string line;
    std::string answer;
  };
  const Case cases[] = {
      {"deep arguments then a member",
       R"({"id":1,"cmd":"save_theme","args":{"theme":)" + std::string(depth, '[') +
           std::string(depth, ']') + R"(,"x":1}})",
       R"({"id":null,"err":"malformed request line"})"},
      {"deep id",
       R"({"id":)" + std::string(depth, '[') + std::string(depth, ']') +
           R"(,"cmd":"get_settings","args":{}})",
       R"({"id":null,"err":"malformed request line"})"},
      {"nesting at the bound reaches the command",
       R"({"id":3,"cmd":"save_theme","args":{"theme":)" + std::string(126, '[') +
           std::string(126, ']') + "}}",
       R"({"id":3,"err":"invalid args `theme` for command `save_theme`: invalid type: )"
       R"(sequence, expected a string"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(harness.send_line(c.line), c.answer) << c.label;
  EXPECT_EQ(harness.answer("harness_exit"), R"({"ok":null})");
  EXPECT_EQ(harness.wait_exit(), 0);
}

TEST(HarnessTest, SetIdleDrivesTheStatusIdleFigure) {
  testing::TempDir dir;
  HarnessProcess harness(dir.path());
  for (const auto& [args, seconds] :
       {std::pair{R"({"idleMs":125999})", "125"}, std::pair{R"({"idleMs":0})", "0"}}) {
    EXPECT_EQ(harness.answer("harness_set_idle", args), R"({"ok":null})");
    const std::string status = harness.answer("get_current_status");
    EXPECT_TRUE(status.ends_with(R"("current_idle_seconds":)" + std::string(seconds) + "}}"))
        << status;
  }
  EXPECT_EQ(harness.answer("harness_set_idle", R"({"idleMs":-1})"),
            R"({"err":"`idleMs`: invalid value: integer `-1`, expected u32"})");
}

TEST(HarnessTest, ExitAppAnswersThenFlushesAndExits) {
  testing::TempDir dir;
  HarnessProcess harness(dir.path());
  EXPECT_EQ(harness.answer("harness_event", sample("code", "a.cpp - Code", kStart)),
            R"({"ok":null})");
  EXPECT_EQ(harness.answer("harness_set_now", R"({"nowMs":1773133260000})"), R"({"ok":null})");
  EXPECT_EQ(harness.answer("exit_app"), R"({"ok":null})");
  EXPECT_EQ(harness.wait_exit(), 0);
  EXPECT_EQ(stored_end_reasons(dir.path()), std::vector<std::string>{"shutdown"});
}

// The arguments of an import of `count` one-minute intervals from kStart on, as the page sends
// them.
std::string import_arguments(int count) {
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    const std::int64_t start = kStart + std::int64_t{i} * 60'000;
    rows.push_back({{"start_time", start},
                    {"end_time", start + 60'000},
                    {"duration_seconds", 60},
                    {"process_name", "code"},
                    {"app_name", "Code"},
                    {"window_title", "a.cpp"},
                    {"category", "Core Work"},
                    {"is_idle", false}});
  }
  return nlohmann::json{{"jsonContent", rows.dump()}}.dump();
}

// A file of requests fed to --stdio, as outside tests drive the harness: the harness ended at the
// end of input or at harness_exit while an import it had started still ran, which then answered
// "the program has exited" and stored nothing; after exit_app a harness_event waited 10 s for a
// consumer that no longer answers. Every request is answered before the harness ends, a task's
// before harness_exit's, and after exit_app every request is answered at once.
TEST(HarnessTest, AFileOfRequestsIsAnsweredWholeBeforeTheHarnessEnds) {
  // Long enough to be still running when the end of input is read.
  constexpr int kRows = 300;
  const std::string import = import_arguments(kRows);
  const std::string imported = R"({"ok":{"total_records":300,"imported_count":300,)"
                               R"("skipped_duplicates":0,"days_recalculated":1}})";
  const std::string exited = R"({"err":"the program has exited"})";
  const std::string done = R"({"ok":null})";
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> requests;  // command and arguments
    std::vector<std::string> answers;                           // with the ids 1, 2, ...
    // Whether the answers come in the order of `answers`; a task's answer is written by a thread
    // of its own, even when it is answered at once.
    bool in_order;
    std::size_t stored_rows;
  };
  const Case cases[] = {
      {"a task, then the end of input", {{"import_backup_data", import}}, {imported}, true, kRows},
      {"a task, then harness_exit",
       {{"import_backup_data", import}, {"harness_exit", "{}"}},
       {imported, done},
       true,
       kRows},
      {"requests after exit_app",
       {{"exit_app", "{}"},
        {"harness_event", sample("code", "a.cpp - Code", kStart)},
        {"import_backup_data", import},
        {"get_settings", "{}"},
        {"harness_exit", "{}"}},
       {done, exited, exited, exited, exited},
       false,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    testing::TempDir dir;
    HarnessProcess harness(dir.path());
    for (const auto& [command, args] : c.requests) (void)harness.send_only(command, args);
    harness.end_input();
    std::vector<std::string> expected;
    expected.reserve(c.answers.size());
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      expected.push_back(R"({"id":)" + std::to_string(i + 1) + "," + c.answers[i].substr(1));
    }
    std::vector<std::string> lines = harness.lines_until_end();
    if (!c.in_order) {
      std::ranges::sort(lines);
      std::ranges::sort(expected);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(harness.wait_exit(), 0);
    EXPECT_EQ(stored_end_reasons(dir.path()).size(), c.stored_rows);
  }
}

// A backup too large for one page message comes in pieces; the ceiling (lowered here to 400
// bytes) refuses a larger file at its first piece, before anything of it is held, and refuses
// pieces that pass it whatever the announced size.
TEST(HarnessTest, BackupPiecesImportUnderTheCeilingAndAreRefusedPastIt) {
  testing::TempDir dir;
  HarnessProcess harness(dir.path(), {"--stdio", "--import-ceiling", "400"});
  const std::string backup =
      R"([{"start_time":1773133200000,"end_time":1773133260000,"duration_seconds":60,)"
      R"("process_name":"code","app_name":"Code","window_title":"a.cpp","category":"Core Work",)"
      R"("is_idle":false}])";
  ASSERT_LT(backup.size(), 400u);
  auto piece = [&](std::string_view id, int index, std::size_t total, std::string_view text) {
    return harness.answer("import_backup_piece",
                          R"({"importId":")" + std::string(id) + R"(","index":)" +
                              std::to_string(index) + R"(,"totalBytes":)" + std::to_string(total) +
                              R"(,"piece":)" + nlohmann::json(std::string(text)).dump() + "}");
  };
  const std::string too_large = R"({"err":"The backup file is larger than the import limit of )"
                                R"(400 bytes"})";
  const struct {
    const char* label;
    std::vector<std::pair<int, std::string>> pieces;  // index and text, sent in this order
    std::size_t total;
    std::string last_answer;  // of the last piece
  } refused[] = {
      {"announced over the ceiling", {{0, "["}}, 401, too_large},
      {"pieces past the ceiling",
       {{0, std::string(300, ' ')}, {1, std::string(101, ' ')}},
       100,
       too_large},
      {"a piece out of order",
       {{0, "["}, {2, "]"}},
       2,
       R"({"err":"The backup import b expected piece 1"})"},
  };
  for (const auto& c : refused) {
    std::string last;
    for (const auto& [index, text] : c.pieces) last = piece("b", index, c.total, text);
    EXPECT_EQ(last, c.last_answer) << c.label;
    EXPECT_EQ(harness.answer("import_backup_pieces", R"({"importId":"b"})"),
              R"({"err":"The backup import b was not started"})")
        << c.label << ": nothing stays staged";
  }
  const std::size_t third = backup.size() / 3;
  EXPECT_EQ(piece("a", 0, backup.size(), backup.substr(0, third)), R"({"ok":null})");
  EXPECT_EQ(piece("a", 1, backup.size(), backup.substr(third, third)), R"({"ok":null})");
  EXPECT_EQ(piece("a", 2, backup.size(), backup.substr(2 * third)), R"({"ok":null})");
  EXPECT_EQ(harness.answer("import_backup_pieces", R"({"importId":"a"})"),
            R"({"ok":{"total_records":1,"imported_count":1,"skipped_duplicates":0,)"
            R"("days_recalculated":1}})");
  EXPECT_EQ(harness.answer("harness_exit"), R"({"ok":null})");
  EXPECT_EQ(harness.wait_exit(), 0);
}

// The names in `folder` that start with `prefix`.
std::vector<std::string> names_starting(const std::filesystem::path& folder,
                                        std::string_view prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  std::ranges::sort(names);
  return names;
}

// A program killed (kill -9) while the page's import waited in pieces, or while it saved an export
// into the Downloads folder or a backup for the upload, left those files for good: the next start
// removes what was left under the program's own temporary names, and nothing else.
TEST(HarnessTest, AStartRemovesWhatAKilledProgramLeftHalfWritten) {
  namespace fs = std::filesystem;
  testing::TempDir dir;
  const fs::path downloads = dir.path() / "Downloads";
  const fs::path store = dir.path() / "Quorlane";
  fs::create_directories(downloads);
  fs::create_directories(config_home(dir.path()));
  std::ofstream(config_home(dir.path()) / "user-dirs.dirs")
      << "XDG_DOWNLOAD_DIR=\"" << downloads.string() << "\"\n";
  {
    HarnessProcess harness(dir.path());
    EXPECT_EQ(harness.answer("import_backup_piece",
                             R"({"importId":"k","index":0,"totalBytes":100,"piece":"[ "})"),
              R"({"ok":null})");
    EXPECT_EQ(names_starting(store, ".import-").size(), 1U);
    EXPECT_EQ(harness.wait_exit_within(std::chrono::milliseconds(0)), std::nullopt);
  }
  ASSERT_EQ(names_starting(store, ".import-").size(), 1U) << "the kill left the staged pieces";
  std::ofstream(downloads / ".quorlane-saving-k1ll3d") << "part of an export";
  std::ofstream(downloads / "report.csv") << "kept";
  std::ofstream(downloads / "quorlane-saving-x") << "kept";
  std::ofstream(store / ".upload-k1ll3d") << "part of a backup";
  std::ofstream(store / ".restore-k1ll3d") << "part of a download";
  std::ofstream(store / "notes.txt") << "kept";

  HarnessProcess again(dir.path());
  EXPECT_EQ(again.answer("harness_exit"), R"({"ok":null})");
  EXPECT_EQ(again.wait_exit(), 0);
  EXPECT_EQ(names_starting(downloads, ""),
            (std::vector<std::string>{"quorlane-saving-x", "report.csv"}));
  for (const char* prefix : {".import-", ".upload-", ".restore-"}) {
    EXPECT_TRUE(names_starting(store, prefix).empty()) << prefix;
  }
  EXPECT_TRUE(fs::exists(store / "notes.txt"));
}

// ---- over HTTP ----

// Every open event stream used to hold one of the server's few worker threads: with eight open,
// commands were no longer answered.
TEST(HarnessHttpTest, OpenEventStreamsDoNotStopCommands) {
  testing::TempDir dir;
  HttpHarness harness(dir.path());
  std::vector<std::unique_ptr<RawConnection>> streams;
  for (int i = 0; i < 12; ++i) {
    streams.push_back(std::make_unique<RawConnection>(harness.port));
    streams.back()->send("GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(harness.port) +
                         "\r\n\r\n");
    EXPECT_NE(streams.back()->read_until("\r\n\r\n").find("text/event-stream"), std::string::npos);
  }
  const std::string answer = post(harness.port, "get_settings", "{}");
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_NE(answer.find("\r\n\r\n{\"ok\":{\"idle_threshold_seconds\":30,"), std::string::npos)
      << answer;
  EXPECT_TRUE(post(harness.port, "harness_event", sample("code", "a.cpp - Code", kStart))
                  .starts_with("HTTP/1.1 200"));
  EXPECT_NE(streams.front()->read_until("data: null").find("event: activity-updated"),
            std::string::npos);
}

// Any Host and any Origin used to be served, so any web site could drive the harness.
TEST(HarnessHttpTest, OnlyItsOwnAddressMayCall) {
  testing::TempDir dir;
  HttpHarness harness(dir.path());
  const std::string own = "127.0.0.1:" + std::to_string(harness.port);
  struct Case {
    std::string host;
    std::string origin;  // empty: none sent
    const char* status;
  };
  const Case cases[] = {
      {own, "", "HTTP/1.1 200"},
      {own, "http://" + own, "HTTP/1.1 200"},
      {own, "http://evil.example", "HTTP/1.1 403"},
      {own, "null", "HTTP/1.1 403"},
      {own, "http://localhost:" + std::to_string(harness.port), "HTTP/1.1 403"},
      {"evil.example:" + std::to_string(harness.port), "", "HTTP/1.1 403"},
      {"localhost:" + std::to_string(harness.port), "", "HTTP/1.1 403"},
  };
  for (const auto& c : cases) {
    RawConnection connection(harness.port);
    const std::string origin = c.origin.empty() ? "" : "Origin: " + c.origin + "\r\n";
    connection.send("POST /ipc/save_theme HTTP/1.1\r\nHost: " + c.host + "\r\n" + origin +
                    "Content-Type: application/json\r\nConnection: close\r\n"
                    "Content-Length: 17\r\n\r\n{\"theme\":\"dark\"}\n");
    const std::string answer = connection.read_until("\r\n\r\n");
    EXPECT_TRUE(answer.starts_with(c.status)) << c.host << " " << c.origin << "\n" << answer;
  }
}

// exit_app over HTTP used to go unanswered while the harness kept running.
TEST(HarnessHttpTest, ExitAppAnswersThenExitsWithOpenStreams) {
  testing::TempDir dir;
  HttpHarness harness(dir.path());
  RawConnection stream(harness.port);
  stream.send("GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(harness.port) +
              "\r\n\r\n");
  (void)stream.read_until("\r\n\r\n");
  EXPECT_TRUE(post(harness.port, "harness_event", sample("code", "a.cpp - Code", kStart))
                  .starts_with("HTTP/1.1 200"));
  EXPECT_TRUE(post(harness.port, "harness_set_now", R"({"nowMs":1773133260000})")
                  .starts_with("HTTP/1.1 200"));
  const std::string answer = post(harness.port, "exit_app", "{}");
  EXPECT_TRUE(answer.ends_with("\r\n\r\n{\"ok\":null}")) << answer;
  EXPECT_EQ(harness.process.wait_exit(), 0);
  EXPECT_EQ(stored_end_reasons(dir.path()), std::vector<std::string>{"shutdown"});
}

// A port out of range used to be bound modulo 65536 and printed as given, and a port that could
// not be bound ended the harness with 0.
TEST(HarnessHttpTest, PortsAreReadExactlyAndABindFailureFails) {
  // A port held by a listener that shares it with nobody.
  const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int taken_port = ntohs(address.sin_port);
  struct Case {
    std::string address;
    int exit_code;
  };
  const Case cases[] = {
      {"127.0.0.1:70000", 2}, {"127.0.0.1:-1", 2},
      {"127.0.0.1:+80", 2},   {"127.0.0.1:80x", 2},
      {"127.0.0.1:", 2},      {"127.0.0.1:000000", 2},
      {"127.0.0.2:0", 2},     {"127.0.0.1:" + std::to_string(taken_port), 1},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    HarnessProcess harness(dir.path(), {"--http", c.address});
    EXPECT_EQ(harness.wait_exit(), c.exit_code) << c.address;
  }
  ::close(taken);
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
    HarnessProcess run(dir.path(), {"--stdio"}, kStart + 600 * s);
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

// A program started at login, before time sync set the clock back an hour, raised the idle start
// to the run's start (an hour ahead): 10 s of work followed by idle was stored as one hour. A
// clock set forward mid-interval credited the interval with the whole jump. Each case drives the
// clocks as its comment says and sends events stamped by the wall clock.
TEST(HarnessTest, AWallClockSetBackOrForwardStoresOnlyTheTimeThatPassed) {
  constexpr std::int64_t s = 1000;
  constexpr std::int64_t kHourMs = 3600 * s;
  const std::int64_t t = kStart;
  struct Case {
    const char* label;
    std::int64_t start;  // --now-ms
    std::vector<std::pair<std::string, std::string>> requests;
    std::vector<StoredSpan> expected;
  };
  const auto now = [](std::int64_t at) {
    return std::pair<std::string, std::string>{"harness_set_now",
                                               R"({"nowMs":)" + std::to_string(at) + "}"};
  };
  const auto step = [](std::int64_t delta) {
    return std::pair<std::string, std::string>{"harness_step_wall",
                                               R"({"deltaMs":)" + std::to_string(delta) + "}"};
  };
  const auto send = [](const std::string& e) {
    return std::pair<std::string, std::string>{"harness_event", e};
  };
  const auto checkpoint = std::pair<std::string, std::string>{"harness_checkpoint", "{}"};
  const Case cases[] = {
      {"set back 1 h just after the start",
       t + kHourMs,
       {now(t), send(sample("code", "main.cpp - Code", t)), send(event("IdleStarted", t + 10 * s)),
        now(t + 40 * s), send(event("IdleEnded", t + 40 * s))},
       {{t, t + 10 * s, 10, "Visual Studio Code", "app_switch"},
        {t + 10 * s, t + 40 * s, 30, "Away / Idle", "idle_timeout"}}},
      {"set forward 7 h mid-interval",
       t,
       {send(sample("code", "main.cpp - Code", t)), now(t + 60 * s), checkpoint, step(7 * kHourMs),
        now(t + 7 * kHourMs + 90 * s),
        send(sample("firefox", "GitHub - Mozilla Firefox", t + 7 * kHourMs + 90 * s)),
        now(t + 7 * kHourMs + 100 * s)},
       {{t, t + 90 * s, 90, "Visual Studio Code", "app_switch"},
        {t + 7 * kHourMs + 90 * s, t + 7 * kHourMs + 100 * s, 10, "Mozilla Firefox", "shutdown"}}},
      {"set back 5 min after a checkpoint",
       t,
       {send(sample("code", "main.cpp - Code", t)), now(t + 60 * s), checkpoint, now(t + 70 * s),
        step(std::int64_t{-5} * 60 * s),
        send(sample("firefox", "GitHub - Mozilla Firefox", t - 230 * s)), now(t - 200 * s)},
       {{t - 230 * s, t - 200 * s, 30, "Mozilla Firefox", "shutdown"},
        {t, t + 70 * s, 70, "Visual Studio Code", "app_switch"}}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    {
      HarnessProcess run(dir.path(), {"--stdio"}, c.start);
      for (const auto& [cmd, args] : c.requests) {
        EXPECT_EQ(run.answer(cmd, args), R"({"ok":null})") << c.label << ": " << cmd << args;
      }
      EXPECT_EQ(run.answer("harness_exit"), R"({"ok":null})") << c.label;
      EXPECT_EQ(run.wait_exit(), 0) << c.label;
    }
    EXPECT_EQ(stored_spans(dir.path()), c.expected) << c.label;
  }
}

std::string settings_args(bool autostart) {
  return std::string(R"({"idleThresholdSeconds":30,"autostart":)") +
         (autostart ? "true" : "false") + "}";
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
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

// Enterprise mode through the program's own start-up: the status, a sync that sends the finished
// interval to the organisation's server, and the refusals while the device is managed.
TEST(HarnessTest, EnterpriseCommandsReachTheOrganisationsServer) {
  testing::TempDir dir;
  testing::FakeHttpServer server(
      [](const testing::RecordedRequest&, httplib::Response& response) { response.status = 200; });
  std::filesystem::create_directories(dir.path() / "Quorlane");
  std::ofstream(dir.path() / "Quorlane" / "enterprise.json")
      << R"({"server_url":")" << server.base_url()
      << R"(","employee_token":"tok-1234567","organization_name":"Acme"})";
  HarnessProcess harness(dir.path());
  EXPECT_EQ(harness.answer("harness_event", sample("code", "a.cpp - Code", kStart)),
            R"({"ok":null})");
  EXPECT_EQ(harness.answer("harness_event",
                           sample("firefox", "Docs - Mozilla Firefox", kStart + 120'000)),
            R"({"ok":null})");
  EXPECT_EQ(harness.answer("get_enterprise_status"),
            R"({"ok":{"is_enrolled":true,"organization_name":"Acme","server_url":")" +
                server.base_url() +
                R"(","employee_token_masked":"tok***567","last_sync_time":null,)"
                R"("pending_count":1,"allow_pause":false,"sync_interval_seconds":300}})");
  EXPECT_EQ(harness.answer("enterprise_sync_now"), R"({"ok":1})");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-1234567");
  EXPECT_NE(requests[0].body.find(R"("process_name":"code")"), std::string::npos);
  EXPECT_EQ(harness.answer("clear_all_data"),
            R"({"err":"Data clearing is disabled while managed by your organization."})");
  EXPECT_EQ(harness.answer("toggle_tracking", R"({"paused":true})"),
            R"({"err":"Tracking cannot be paused in Enterprise Mode"})");
}

}  // namespace
}  // namespace quorlane::harness
