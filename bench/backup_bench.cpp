// Backup files over about a million generated intervals: export (as a file, and as the export
// command's answer), import into an empty database (from the text in memory, and streamed from the
// file, with and without the connection's span triggers), import of the same file again (all
// duplicates), and a restore from a drive on 127.0.0.1, each beside a plain SQLite dump of the same
// rows into memory measured in the same run; then 50,000 intervals sharing one start and end
// against 50,000 different ones; restores of blank padding, alone and inside the backup; and
// restores of a backup whose unknown member holds 512 MiB of each kind of filler (blanks,
// literals, one string, one number, deep and wide nesting, many small members). Every phase runs in
// a process of its own, so that its peak memory (the kernel's maximum resident size of that
// process) is its own. The streamed import stands beside a plain SQLite insert of the same rows,
// and the longest tracker write and dashboard read beside it beside the same calls over as long a
// time without an import; the machine's load is printed with them.
//
// Usage: backup_bench             runs every phase and prints the figures
//        backup_bench --write FILE [INTERVALS]  writes the backup of the generated history
//                                   (about INTERVALS rows, a million unless given) to FILE, for
//                                   timing its import elsewhere, in the program's window
//        backup_bench --pad OUT BYTES [FILE]  writes BYTES of blanks to OUT, inside FILE's
//                                   interval list when given (the list must open in its head)
//        backup_bench --restore FILE  restores FILE from a local drive into an empty database
//                                   and prints its time and peak, whatever the restore answers
//        backup_bench --fillers [BYTES]  restores backups of one interval and one unknown member
//                                   holding BYTES (512 MiB unless given) of each kind of filler
//        backup_bench --import FILE   imports FILE into an empty database beside the tracker's
//                                   and the page's probes and prints the figures beside their
//                                   references (the probes without an import, a plain insert)
//        backup_bench --bounded [INTERVALS]  the peaks of an upload of the generated history
//                                   (about INTERVALS rows, a million unless given), of the page's
//                                   import of a 512 MiB file in pieces, and of the import of 1,000
//                                   titles of 1 MiB, each beside its database at rest
//        backup_bench --phase P DATA_DIR FILE   (internal: one phase in a child process)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "backup/backup_export.hpp"
#include "backup/backup_file.hpp"
#include "backup/backup_import.hpp"
#include "backup/backup_reader.hpp"
#include "commands/app_state.hpp"
#include "commands/command_table.hpp"
#include "commands/task_runtime.hpp"
#include "common/clock.hpp"
#include "db/intervals/interval_row.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/schema/open_database.hpp"
#include "db/settings/settings.hpp"
#include "db/sqlite/connection.hpp"
#include "google_drive/drive_restore.hpp"
#include "google_drive/drive_upload.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "platform/platform.hpp"
#include "reports/dashboard.hpp"
#include "shell/app_context.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "support/generated_history.hpp"
#include "support/local_drive.hpp"
#include "support/plain_connection.hpp"

namespace {

namespace fs = std::filesystem;
using quorlane::db::Database;

// After the generated history: its days are all in the past, so an import rebuilds them.
constexpr std::int64_t kNowMs = 1'767'225'600'000;  // 2026-01-01 00:00 UTC
// Blanks restored alone and inside the backup: a reader that kept them would grow by as much.
constexpr std::uintmax_t kPaddingBytes = std::uintmax_t{256} << 20U;
// Each kind of filler an unknown member may hold: a reader that kept any would grow by as much.
constexpr std::uintmax_t kFillerBytes = std::uintmax_t{512} << 20U;

Database open_in(const fs::path& dir, const quorlane::Clock& clock) {
  quorlane::platform::FakeKnownFolders folders(dir);
  auto db = quorlane::db::open_database(folders, clock);
  if (!db) throw std::runtime_error(db.error());
  return std::move(*db);
}

template <typename Work>
double timed_ms(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  text.resize(fs::file_size(path));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// The reference: every row's fifteen columns as text, tab-separated, one line per row, in start
// order, into one string in memory.
std::size_t plain_dump(Database& db) {
  auto conn = db.conn->lock();
  auto stmt = conn->prepare(
      "SELECT id, start_time, end_time, duration_seconds, os_platform, device_name, "
      "process_name, app_name, window_title, site_domain, category, window_state, "
      "monitor_count, end_reason, is_idle FROM activity_intervals ORDER BY start_time ASC");
  if (!stmt) throw std::runtime_error(stmt.error());
  std::string out;
  while (stmt->step().value_or(false)) {
    for (int column = 0; column < 15; ++column) {
      if (column > 0) out.push_back('\t');
      if (!stmt->is_null(column)) out += stmt->column_text(column);
    }
    out.push_back('\n');
  }
  return out.size();
}

// The longest time a repeated call took while an import ran, when (from the probe's start), and
// its shortest (its own cost).
struct CallTimes {
  double longest_ms = 0;
  double longest_at_ms = 0;
  double shortest_ms = 1e9;
};

// Runs `call` every 20 ms on its own thread until `done`.
template <typename Call>
std::thread probe(std::atomic<bool>& done, CallTimes& times, Call call) {
  return std::thread([&done, &times, call]() mutable {
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; !done; ++i) {
      const auto asked = std::chrono::steady_clock::now();
      call(i);
      const auto answered = std::chrono::steady_clock::now();
      const double ms = std::chrono::duration<double, std::milli>(answered - asked).count();
      if (ms > times.longest_ms) {
        times.longest_ms = ms;
        times.longest_at_ms = std::chrono::duration<double, std::milli>(answered - began).count();
      }
      times.shortest_ms = std::min(times.shortest_ms, ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
}

struct ProbeTimes {
  CallTimes writes;
  CallTimes reads;
};

// Runs `work` while the tracker would write (a new interval of today every 20 ms, through the
// program's writer) and the page would read (the dashboard of the day before), each on its own
// thread; their longest calls are the longest wait for the connection plus the call's own cost.
template <typename Work>
ProbeTimes with_lock_probe(Database& db, Work work) {
  std::atomic<bool> done = false;
  ProbeTimes times;
  std::thread writer = probe(done, times.writes, [&db](int i) {
    const std::int64_t start = kNowMs + i * 60'000LL;
    (void)quorlane::db::insert_or_merge_interval(
        *db.conn, {std::nullopt, start, start + 30'000, 30, "linux", "bench-pc", "probe", "Probe",
                   "title", std::nullopt, "Other", "normal", 1, "app_switch", false});
  });
  std::thread reader = probe(done, times.reads, [&db](int) {
    (void)quorlane::reports::build_dashboard_summary(db, kNowMs - 86'400'000, kNowMs, std::nullopt);
  });
  work();
  done = true;
  writer.join();
  reader.join();
  return times;
}

// What an import phase prints after its time, in this order.
enum ImportProbe : std::size_t {
  kWriteBeside,    // the longest tracker write while the import ran
  kWriteBesideAt,  // when it ended, from the import's start
  kWriteAlone,     // the longest over as long a time without the import
  kWriteOwn,       // the shortest write of either: its own cost
  kReadBeside,     // the longest dashboard read while the import ran
  kReadBesideAt,   // when it ended
  kReadAlone,      // the longest without the import
  kImportProbes,
};

// Imports `file` beside the probes, then runs the probes as long again without it; answers the
// import's time and the figures of `ImportProbe`.
std::pair<double, std::vector<double>> probed_import(Database& db, const fs::path& file) {
  quorlane::Result<quorlane::backup::ImportResult> result;
  double ms = 0;
  const ProbeTimes beside = with_lock_probe(
      db, [&] { ms = timed_ms([&] { result = quorlane::backup::import_backup_file(db, file); }); });
  if (!result) throw std::runtime_error(result.error());
  std::cerr << "  " << quorlane::backup::import_result_json(*result) << "\n";
  const ProbeTimes alone = with_lock_probe(
      db, [&] { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); });
  std::vector<double> figures(kImportProbes);
  figures[kWriteBeside] = beside.writes.longest_ms;
  figures[kWriteBesideAt] = beside.writes.longest_at_ms;
  figures[kWriteAlone] = alone.writes.longest_ms;
  figures[kWriteOwn] = std::min(beside.writes.shortest_ms, alone.writes.shortest_ms);
  figures[kReadBeside] = beside.reads.longest_ms;
  figures[kReadBesideAt] = beside.reads.longest_at_ms;
  figures[kReadAlone] = alone.reads.longest_ms;
  return {ms, figures};
}

// The reference for an import: the same intervals, read beforehand, inserted by one prepared
// statement in one transaction through a plain connection to a file of the program's schema
// (its indexes, without the insert triggers that count devices and note written days: a trigger
// makes every insert keep a statement journal, which the import avoids by doing their work for
// each batch itself), then the
// connection closed, which copies its log into the file and syncs it. No lookup, no batches, no
// journal of the import.
double plain_insert_ms(Database& db, const fs::path& file) {
  const std::string path = db.conn->lock()->file_path().string();
  db = Database{};
  auto intervals = quorlane::backup::read_backup(read_file(file), "bench-pc");
  if (!intervals) throw std::runtime_error(intervals.error());
  return timed_ms([&] {
    quorlane::db::Connection conn = quorlane::bench::open_plain_connection(path);
    auto insert = conn.prepare(quorlane::db::kInsertNewRow);
    if (!insert || !conn.exec_batch("BEGIN; DROP TRIGGER IF EXISTS device_counts_insert; "
                                    "DROP TRIGGER IF EXISTS written_days_insert; "
                                    "DROP TRIGGER IF EXISTS written_days_replace")) {
      throw std::runtime_error("cannot insert");
    }
    for (const quorlane::db::ActivityInterval& a : *intervals) {
      insert->reset();
      quorlane::db::bind_new_row(*insert, a);
      if (!insert->run()) throw std::runtime_error("cannot insert");
    }
    if (!conn.exec_batch("COMMIT")) throw std::runtime_error("cannot commit");
  });
}

// Runs `calls` with the program's command table on its task runtime, with a shell loop running,
// as the window calls it.
template <typename Calls>
void with_command_table(const Database& db, Calls calls) {
  namespace commands = quorlane::commands;
  const quorlane::platform::Platform platform;
  // Its idle threads wait forever: it lives as long as the process, as in the program.
  auto& tasks = *new commands::TaskRuntime;
  quorlane::shell::FakeShell fake;
  fake.manage(std::make_shared<commands::AppState>(commands::AppState{db, {}}));
  fake.set_command_handler([&](quorlane::shell::CommandRequest& request) {
    return commands::invoke_handler(request, commands::CommandEnv{&platform, &tasks, nullptr, {}});
  });
  std::thread loop([&] {
    (void)fake.run(quorlane::shell::AppContext{},
                   [](quorlane::shell::Shell&, quorlane::shell::RunEvent) {});
  });
  calls(fake);
  fake.post([&] { fake.exit(0); });
  loop.join();
}

// The export command's answer as the shell hands it to the window. Answers the size of the text.
std::size_t answered_export_bytes(const Database& db) {
  std::optional<quorlane::shell::Answer> answer;
  with_command_table(db, [&](quorlane::shell::FakeShell& fake) {
    answer = fake.take_answer(fake.call("export_backup_data"));
  });
  if (!answer || !answer->ok || answer->form != quorlane::shell::AnswerForm::text) {
    throw std::runtime_error("export_backup_data did not answer its text");
  }
  return answer->body.size();
}

// The page's import of `file`: pieces of 64 MiB (cut before a character that a piece would split,
// as the page decodes each piece), then the import of them all, through the command table.
// Answers the import's answer.
std::string imported_in_pieces(const Database& db, const fs::path& file) {
  constexpr std::size_t kPieceBytes = std::size_t{64} << 20U;
  const std::uint64_t total = fs::file_size(file);
  std::ifstream in(file, std::ios::binary);
  std::string answered;
  with_command_table(db, [&](quorlane::shell::FakeShell& fake) {
    std::string carried;
    for (std::uint64_t index = 0; in || !carried.empty(); ++index) {
      std::string piece = std::move(carried);
      const std::size_t had = piece.size();
      piece.resize(had + kPieceBytes);
      in.read(piece.data() + had, static_cast<std::streamsize>(kPieceBytes));
      piece.resize(had + static_cast<std::size_t>(in.gcount()));
      std::size_t cut = piece.size();
      while (in && cut > 0 && (static_cast<unsigned char>(piece[cut - 1]) & 0xC0U) == 0x80U) --cut;
      if (in && cut > 0 && static_cast<unsigned char>(piece[cut - 1]) >= 0xC0U) --cut;
      carried = piece.substr(cut);
      piece.resize(cut);
      quorlane::json::Value args = quorlane::json::Value::object();
      args["importId"] = "bench";
      args["index"] = index;
      args["totalBytes"] = total;
      args["piece"] = std::move(piece);
      auto staged = fake.take_answer(fake.call("import_backup_piece", std::move(args)));
      if (!staged || !staged->ok) throw std::runtime_error("import_backup_piece failed");
    }
    quorlane::json::Value args = quorlane::json::Value::object();
    args["importId"] = "bench";
    auto answer = fake.take_answer(fake.call("import_backup_pieces", std::move(args)));
    if (!answer || !answer->ok) {
      throw std::runtime_error("import_backup_pieces: " + (answer ? answer->body : ""));
    }
    answered = answer->body;
  });
  return answered;
}

// One phase in this process; prints the milliseconds of its timed part.
int run_phase(const std::string& phase, const fs::path& data_dir, const fs::path& file) {
  quorlane::FixedClock clock(kNowMs);
  Database db = open_in(data_dir, clock);
  double ms = 0;
  std::vector<double> extra;  // figures printed after the time
  if (phase == "open") {
    ms = 0;
  } else if (phase == "dump") {
    std::size_t bytes = 0;
    ms = timed_ms([&] { bytes = plain_dump(db); });
    std::cerr << "dump bytes " << bytes << "\n";
  } else if (phase == "export") {
    quorlane::Result<std::string> text;
    ms = timed_ms([&] { text = quorlane::backup::export_backup_json(db, {}, {}); });
    if (!text) throw std::runtime_error(text.error());
    std::ofstream(file, std::ios::binary)
        .write(text->data(), static_cast<std::streamsize>(text->size()));
  } else if (phase == "export-answer") {
    std::size_t bytes = 0;
    ms = timed_ms([&] { bytes = answered_export_bytes(db); });
    std::cerr << "answer bytes " << bytes << "\n";
  } else if (phase == "import-stream" || phase == "import-untriggered") {
    // The span triggers make every insert open a statement journal; the second form measures the
    // import without them.
    if (phase == "import-untriggered") {
      (void)db.conn->lock()->exec_batch("DROP TRIGGER temp.quorlane_row_span_insert");
    }
    std::tie(ms, extra) = probed_import(db, file);
  } else if (phase == "plain-insert") {
    ms = plain_insert_ms(db, file);
  } else if (phase == "restore" || phase == "restore-any") {
    quorlane::bench::LocalDrive drive(file);
    const auto cloud = drive.signed_in(db);
    quorlane::Result<quorlane::backup::ImportResult> result;
    ms = timed_ms([&] { result = quorlane::google_drive::restore_latest_from_drive(db, cloud); });
    if (!result && phase == "restore") throw std::runtime_error(result.error());
    std::cerr << "  " << phase << " "
              << (result ? quorlane::backup::import_result_json(*result) : result.error()) << "\n";
  } else if (phase == "upload") {
    quorlane::bench::LocalDrive drive(file);
    const auto cloud = drive.signed_in(db);
    quorlane::Result<std::string> sent;
    ms = timed_ms([&] { sent = quorlane::google_drive::upload_backup_to_drive(db, cloud); });
    if (!sent) throw std::runtime_error(sent.error());
    std::cerr << "  uploaded " << drive.uploaded_bytes() << " bytes\n";
  } else if (phase == "import-pieces") {
    std::string answer;
    ms = timed_ms([&] { answer = imported_in_pieces(db, file); });
    std::cerr << "  " << answer << "\n";
  } else if (phase == "import-file") {
    quorlane::Result<quorlane::backup::ImportResult> result;
    ms = timed_ms([&] { result = quorlane::backup::import_backup_file(db, file); });
    if (!result) throw std::runtime_error(result.error());
    std::cerr << "  " << quorlane::backup::import_result_json(*result) << "\n";
  } else if (phase == "read") {
    const std::string text = read_file(file);
    std::size_t count = 0;
    ms = timed_ms([&] {
      auto intervals = quorlane::backup::read_backup(text, "bench-pc");
      if (!intervals) throw std::runtime_error(intervals.error());
      count = intervals->size();
    });
    std::cerr << "read " << count << "\n";
  } else if (phase == "import") {
    const std::string text = read_file(file);
    quorlane::Result<quorlane::backup::ImportResult> result;
    ms = timed_ms([&] { result = quorlane::backup::import_backup_json(db, text); });
    if (!result) throw std::runtime_error(result.error());
    std::cerr << phase << " " << quorlane::backup::import_result_json(*result) << "\n";
  } else {
    throw std::runtime_error("unknown phase " + phase);
  }
  std::cout << ms;
  for (const double figure : extra) std::cout << ' ' << figure;
  std::cout << '\n';
  return 0;
}

struct PhaseFigures {
  double ms = 0;        // wall time of the timed part
  double cpu_ms = 0;    // processor time of the whole child (less sensitive to a busy machine)
  double peak_mib = 0;  // the child's maximum resident size
  std::vector<double> extra;  // what the phase printed after its time
};

PhaseFigures spawn_phase(const std::string& phase, const fs::path& data_dir, const fs::path& file) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string dir = data_dir.string();
  const std::string path = file.string();
  const char* argv[] = {self.c_str(), "--phase", phase.c_str(), dir.c_str(), path.c_str(), nullptr};
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  if (::posix_spawn(&pid, self.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) !=
      0) {
    throw std::runtime_error("cannot start " + phase);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string printed;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
    printed.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(phase + " failed");
  auto ms_of = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
  };
  std::istringstream figures(printed);
  PhaseFigures result{0,
                      ms_of(usage.ru_utime) + ms_of(usage.ru_stime),
                      static_cast<double>(usage.ru_maxrss) / 1024.0,
                      {}};
  figures >> result.ms;
  for (double figure = 0; figures >> figure;) result.extra.push_back(figure);
  return result;
}

// The generated history stretched to about `intervals` rows: more days (whole weeks, so that
// the first is still a Sunday) ending where the default history ends.
quorlane::bench::HistoryOptions history_of(double intervals) {
  quorlane::bench::HistoryOptions options;
  constexpr double kDefaultRows = 1'000'000;
  constexpr std::int64_t kDayMs = 86'400'000;
  const int extra_weeks = std::max(
      0, static_cast<int>(std::lround(options.days * (intervals / kDefaultRows - 1.0) / 7.0)));
  options.days += 7 * extra_weeks;
  options.first_day_ms -= std::int64_t{7} * extra_weeks * kDayMs;
  if (intervals < kDefaultRows) options.mean_rows_per_working_day *= intervals / kDefaultRows;
  return options;
}

int write_backup_file(const fs::path& file, double intervals) {
  const fs::path dir =
      fs::temp_directory_path() / ("quorlane-backup-file-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::int64_t rows = 0;
  {
    quorlane::FixedClock clock(kNowMs);
    Database db = open_in(dir, clock);
    rows = quorlane::bench::write_generated_history(*db.conn->lock(), history_of(intervals));
    auto text = quorlane::backup::export_backup_json(db, {}, {});
    if (!text) throw std::runtime_error(text.error());
    std::ofstream(file, std::ios::binary)
        .write(text->data(), static_cast<std::streamsize>(text->size()));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  std::printf("%lld\n", static_cast<long long>(rows));
  return 0;
}

// Writes `bytes` of blanks (spaces, tabs and line ends) to `out`, after the opening of the
// interval list of the backup at `inside` when given, so that the padding stands between tokens.
void write_padded(const fs::path& out, std::uintmax_t bytes, const fs::path& inside) {
  std::ofstream to(out, std::ios::binary);
  std::ifstream from;
  std::vector<char> piece(std::size_t{1} << 20U);
  if (!inside.empty()) {
    from.open(inside, std::ios::binary);
    from.read(piece.data(), 4096);
    const std::string head(piece.data(), static_cast<std::size_t>(from.gcount()));
    const std::size_t list = head.find("\"intervals\": [");
    if (list == std::string::npos) throw std::runtime_error("no interval list in the head");
    const std::size_t cut = list + std::string_view("\"intervals\": [").size();
    to.write(head.data(), static_cast<std::streamsize>(cut));
    from.seekg(static_cast<std::streamoff>(cut));
  }
  constexpr std::string_view kBlanks = " \t\r\n";
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = kBlanks[i % kBlanks.size()];
  for (std::uintmax_t left = bytes; left > 0;) {
    const auto n = static_cast<std::streamsize>(std::min<std::uintmax_t>(left, piece.size()));
    to.write(piece.data(), n);
    left -= static_cast<std::uintmax_t>(n);
  }
  if (from.is_open()) to << from.rdbuf();
  if (!to.flush()) throw std::runtime_error("cannot write " + out.string());
}

fs::path fresh(const fs::path& root, const char* name) {
  fs::create_directories(root / name);
  return root / name;
}

// Writes `unit` to `to` again and again, `bytes` in all (whole units), a block at a time.
void write_repeated(std::ofstream& to, std::string_view unit, std::uintmax_t bytes) {
  std::string block;
  while (block.size() < (std::size_t{1} << 20U)) block += unit;
  for (std::uintmax_t left = bytes - bytes % unit.size(); left > 0;) {
    const auto n = std::min<std::uintmax_t>(left, block.size());
    to.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

// What an unknown member of a backup may hold, `bytes` of it: how it opens, the unit repeated,
// how it closes.
struct Filler {
  const char* name;
  std::string open;
  std::string unit;
  std::string close;
};

std::string nested_objects(int depth) {
  std::string out;
  for (int i = 0; i < depth; ++i) out += R"({"a":)";
  return out + "0" + std::string(static_cast<std::size_t>(depth), '}') + ",";
}

std::vector<Filler> fillers() {
  return {
      {"blank padding", R"("filler":)", " \t\r\n", "null,"},
      {"true, repeated in a list", R"("filler":[)", "true,", "true],"},
      {"one string", R"("filler":")", "abcdefgh", "\","},
      {"one number", R"("filler":1)", "0123456789", ","},
      {"objects 10,000 deep, side by side", R"("filler":[)", nested_objects(10'000), "0],"},
      {"lists 1,000,000 deep, side by side", R"("filler":[)",
       std::string(1'000'000, '[') + std::string(1'000'000, ']') + ",", "0],"},
      {"many small unknown members", "", R"("m":[0,{}],)", ""},
  };
}

// A valid backup of one interval whose first member is `filler`, about `bytes` of it, written
// to `out` as it is made.
void write_filled(const fs::path& out, const Filler& filler, std::uintmax_t bytes) {
  const quorlane::db::ActivityInterval interval{std::nullopt,
                                                kNowMs - 86'400'000,
                                                kNowMs - 86'340'000,
                                                60,
                                                "linux",
                                                "bench-pc",
                                                "code",
                                                "Code",
                                                "main.cpp",
                                                std::nullopt,
                                                "Core Work",
                                                "normal",
                                                1,
                                                "app_switch",
                                                false};
  const std::string backup = quorlane::backup::write_backup(
      {2, "2.5.5", kNowMs, "bench-pc", "linux", 1}, std::vector{interval});
  std::ofstream to(out, std::ios::binary);
  to << "{" << filler.open;
  write_repeated(to, filler.unit, bytes);
  to << filler.close << std::string_view(backup).substr(1);
  if (!to.flush()) throw std::runtime_error("cannot write " + out.string());
}

// Restores each filler of `bytes` in a backup of one interval; prints the file's size beside the
// restore's peak. Every file is written, restored and removed in turn.
void restore_fillers(const fs::path& root, std::uintmax_t bytes, const PhaseFigures& open) {
  std::printf("restores of a backup holding one unknown member (%.0f MiB of filler):\n",
              static_cast<double>(bytes) / (1024.0 * 1024.0));
  for (const Filler& filler : fillers()) {
    const fs::path file = root / "filled.qlbak";
    write_filled(file, filler, bytes);
    const PhaseFigures restored = spawn_phase("restore-any", fresh(root, "filled"), file);
    std::printf("  %-36s %7.1f MiB file: %6.0f ms, %6.1f MiB peak (%.1f above an open database)\n",
                filler.name, static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0),
                restored.ms, restored.peak_mib, restored.peak_mib - open.peak_mib);
    std::error_code ec;
    fs::remove_all(root / "filled", ec);
    fs::remove(file, ec);
  }
}

// 50,000 intervals sharing one start and end (different processes) against 50,000 different
// ones, each imported into an empty database in this process.
void equal_starts(const fs::path& root) {
  constexpr int kCount = 50'000;
  auto import_ms = [&](const char* name, bool shared) {
    std::vector<quorlane::db::ActivityInterval> intervals;
    for (int i = 0; i < kCount; ++i) {
      const std::int64_t start = shared ? 1'700'000'000'000 : 1'700'000'000'000 + i * 60'000LL;
      intervals.push_back({std::nullopt, start, start + 30'000, 30, "linux", "pc",
                           "process-" + std::to_string(i), "App", "title", std::nullopt, "Other",
                           "normal", 1, "app_switch", false});
    }
    const std::string text =
        quorlane::backup::write_backup({2, "2.5.5", 0, "pc", "linux", intervals.size()}, intervals);
    quorlane::FixedClock clock(kNowMs);
    Database db = open_in(fresh(root, name), clock);
    return timed_ms([&] {
      if (!quorlane::backup::import_backup_json(db, text)) throw std::runtime_error(name);
    });
  };
  const double different = import_ms("different", false);
  const double shared = import_ms("shared", true);
  std::printf("50,000 different intervals:          %8.0f ms\n", different);
  std::printf("50,000 sharing one start and end:    %8.0f ms (%.2f of different)\n", shared,
              shared / different);
}

int restore_alone(const fs::path& file) {
  const fs::path root =
      fs::temp_directory_path() / ("quorlane-restore-bench-" + std::to_string(::getpid()));
  const PhaseFigures open = spawn_phase("open", fresh(root, "open"), file);
  const PhaseFigures restored = spawn_phase("restore-any", fresh(root, "restored"), file);
  std::printf("%.1f MiB file: restore %.0f ms, %.1f MiB peak (%.1f above an open database)\n",
              static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0), restored.ms,
              restored.peak_mib, restored.peak_mib - open.peak_mib);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}

// The machine's load over the last minute, to read the figures beside.
double load_average() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// The streamed import beside its references, all from the same run.
void print_import(const PhaseFigures& imported, const PhaseFigures& plain) {
  const std::vector<double>& probe = imported.extra;
  if (probe.size() != kImportProbes) throw std::runtime_error("import figures missing");
  std::printf(
      "import streamed from the file:    %8.0f ms beside a plain SQLite insert of the same "
      "rows: %.0f ms (%.2f times)\n",
      imported.ms, plain.ms, imported.ms / plain.ms);
  std::printf(
      "longest tracker write beside it:  %8.0f ms (ended %.1f s into it); without an "
      "import: %.0f ms; one write: %.1f ms\n",
      probe[kWriteBeside], probe[kWriteBesideAt] / 1000.0, probe[kWriteAlone], probe[kWriteOwn]);
  std::printf(
      "longest dashboard read beside it: %8.0f ms (ended %.1f s into it); without an "
      "import: %.0f ms\n",
      probe[kReadBeside], probe[kReadBesideAt] / 1000.0, probe[kReadAlone]);
}

// Only the import of `file` beside its references, each in a process of its own.
int import_alone(const fs::path& file) {
  const fs::path root =
      fs::temp_directory_path() / ("quorlane-import-bench-" + std::to_string(::getpid()));
  const double load_before = load_average();
  const PhaseFigures imported = spawn_phase("import-stream", fresh(root, "imported"), file);
  const PhaseFigures plain = spawn_phase("plain-insert", fresh(root, "plain"), file);
  std::printf("load average %.1f before, %.1f after\n", load_before, load_average());
  print_import(imported, plain);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}

int fillers_alone(std::uintmax_t bytes) {
  const fs::path root =
      fs::temp_directory_path() / ("quorlane-filler-bench-" + std::to_string(::getpid()));
  const PhaseFigures open = spawn_phase("open", fresh(root, "open"), root / "none");
  restore_fillers(root, bytes, open);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}

// A valid backup, in the bare list form, of `count` intervals whose titles are `title_bytes` long,
// written as it is made.
void write_long_titles(const fs::path& out, int count, std::size_t title_bytes) {
  std::ofstream to(out, std::ios::binary);
  to << "[";
  for (int i = 0; i < count; ++i) {
    const std::int64_t start = kNowMs - 86'400'000 + i * 60'000LL;
    const quorlane::db::ActivityInterval interval{std::nullopt,
                                                  start,
                                                  start + 30'000,
                                                  30,
                                                  "linux",
                                                  "bench-pc",
                                                  "code",
                                                  "Code",
                                                  std::string(title_bytes, 'a'),
                                                  std::nullopt,
                                                  "Core Work",
                                                  "normal",
                                                  1,
                                                  "app_switch",
                                                  false};
    const std::string one = quorlane::backup::write_backup({}, std::vector{interval});
    const std::size_t from = one.find("[\n") + 2;
    const std::size_t to_end = one.rfind("\n  ]");
    to << (i > 0 ? ",\n" : "\n") << std::string_view(one).substr(from, to_end - from);
  }
  to << "\n]";
  if (!to.flush()) throw std::runtime_error("cannot write " + out.string());
}

// The peaks of the three imports and uploads that once grew with their file, each above its
// database at rest.
int bounded(double intervals) {
  const fs::path root =
      fs::temp_directory_path() / ("quorlane-bounded-bench-" + std::to_string(::getpid()));
  const fs::path source = fresh(root, "source");
  std::int64_t rows = 0;
  {
    quorlane::FixedClock clock(kNowMs);
    Database db = open_in(source, clock);
    rows = quorlane::bench::write_generated_history(*db.conn->lock(), history_of(intervals));
    (void)db.conn->lock()->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  auto line = [](const char* name, const PhaseFigures& f, const PhaseFigures& rest) {
    std::printf("%-40s %8.0f ms %7.1f MiB peak, %.1f above rest (%.1f)\n", name, f.ms, f.peak_mib,
                f.peak_mib - rest.peak_mib, rest.peak_mib);
  };
  const PhaseFigures rest = spawn_phase("open", source, root / "none");
  const PhaseFigures uploaded = spawn_phase("upload", source, root / "none");
  std::printf("rows: %lld, load average %.1f\n", static_cast<long long>(rows), load_average());
  line("upload of every row", uploaded, rest);

  constexpr std::uintmax_t kPiecesFileBytes = std::uintmax_t{512} << 20U;
  const fs::path exported = root / "export.qlbak";
  const fs::path pieces = root / "pieces.qlbak";
  (void)spawn_phase("export", source, exported);
  const std::uintmax_t size = fs::file_size(exported);
  write_padded(pieces, size < kPiecesFileBytes ? kPiecesFileBytes - size : 0, exported);
  fs::remove(exported);
  const PhaseFigures empty = spawn_phase("open", fresh(root, "empty"), root / "none");
  const PhaseFigures in_pieces = spawn_phase("import-pieces", fresh(root, "pieces"), pieces);
  std::printf("page import file: %.1f MiB\n",
              static_cast<double>(fs::file_size(pieces)) / (1024.0 * 1024.0));
  line("page import in 64 MiB pieces", in_pieces, empty);
  fs::remove(pieces);

  const fs::path titles = root / "titles.qlbak";
  write_long_titles(titles, 1000, (std::size_t{1} << 20U) - 16);
  const PhaseFigures long_titles = spawn_phase("import-file", fresh(root, "titles"), titles);
  line("import of 1,000 titles of 1 MiB", long_titles, empty);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}

int run_all() {
  const fs::path root =
      fs::temp_directory_path() / ("quorlane-backup-bench-" + std::to_string(::getpid()));
  const fs::path source = root / "source";
  const fs::path target = root / "target";
  const fs::path file = root / "backup.qlbak";
  fs::create_directories(source);
  fs::create_directories(target);
  std::int64_t rows = 0;
  {
    quorlane::FixedClock clock(kNowMs);
    Database db = open_in(source, clock);
    rows = quorlane::bench::write_generated_history(*db.conn->lock(), {});
    (void)db.conn->lock()->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  const PhaseFigures open = spawn_phase("open", source, file);
  const PhaseFigures dump = spawn_phase("dump", source, file);
  const PhaseFigures exported = spawn_phase("export", source, file);
  const PhaseFigures read = spawn_phase("read", target, file);
  const PhaseFigures answered = spawn_phase("export-answer", source, file);
  const PhaseFigures imported = spawn_phase("import", target, file);
  const PhaseFigures again = spawn_phase("import", target, file);
  const PhaseFigures streamed = spawn_phase("import-stream", fresh(root, "streamed"), file);
  const PhaseFigures untriggered =
      spawn_phase("import-untriggered", fresh(root, "untriggered"), file);
  const PhaseFigures plain = spawn_phase("plain-insert", fresh(root, "plain"), file);
  const PhaseFigures restored = spawn_phase("restore", fresh(root, "restored"), file);
  const double file_mib = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
  // Blanks alone are refused, but only once read to their end.
  write_padded(root / "blanks.qlbak", kPaddingBytes, {});
  const PhaseFigures blanks =
      spawn_phase("restore-any", fresh(root, "blanks"), root / "blanks.qlbak");
  fs::remove(root / "blanks.qlbak");
  write_padded(root / "padded.qlbak", kPaddingBytes, file);
  const PhaseFigures padded = spawn_phase("restore", fresh(root, "padded"), root / "padded.qlbak");
  fs::remove(root / "padded.qlbak");

  auto line = [&](const char* name, const PhaseFigures& f) {
    std::printf(
        "%-32s %8.0f ms (process CPU %7.0f ms) %7.1f MiB peak (%.1f above an open database)\n",
        name, f.ms, f.cpu_ms, f.peak_mib, f.peak_mib - open.peak_mib);
  };
  std::printf("rows: %lld, backup file: %.1f MiB, load average %.1f\n",
              static_cast<long long>(rows), file_mib, load_average());
  line("plain SQLite dump into memory", dump);
  line("export", exported);
  line("reading the file alone", read);
  line("import into an empty database", imported);
  line("import again (all duplicates)", again);
  line("export as the command's answer", answered);
  line("import streamed from the file", streamed);
  line("the same without span triggers", untriggered);
  line("plain SQLite insert of the rows", plain);
  line("restore from a local drive", restored);
  line("restore of 256 MiB of blanks", blanks);
  line("the backup padded by 256 MiB", padded);
  std::printf("export time / dump time:            %.2f\n", exported.ms / dump.ms);
  std::printf("export CPU / dump CPU:                %.2f\n", exported.cpu_ms / dump.cpu_ms);
  std::printf("re-import CPU / first import CPU:    %.2f\n", again.cpu_ms / imported.cpu_ms);
  std::printf("export memory / dump memory:         %.2f (above an open database)\n",
              (exported.peak_mib - open.peak_mib) / (dump.peak_mib - open.peak_mib));
  std::printf("re-import time / first import time:  %.2f\n", again.ms / imported.ms);
  std::printf("import memory / file size:           %.2f (above an open database)\n",
              (imported.peak_mib - open.peak_mib) / file_mib);
  std::printf("export peak / file size:             %.2f (file form), %.2f (answer form)\n",
              exported.peak_mib / file_mib, answered.peak_mib / file_mib);
  std::printf("streamed import peak / file size:    %.2f\n", streamed.peak_mib / file_mib);
  std::printf("restore peak / file size:            %.2f\n", restored.peak_mib / file_mib);
  std::printf("padded restore peak / restore peak:  %.2f\n", padded.peak_mib / restored.peak_mib);
  print_import(streamed, plain);
  equal_starts(root);
  restore_fillers(root, kFillerBytes, open);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 5 && std::string(argv[1]) == "--phase") {
      return run_phase(argv[2], argv[3], argv[4]);
    }
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--pad") {
      write_padded(argv[2], std::stoull(argv[3]), argc == 5 ? fs::path(argv[4]) : fs::path());
      return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--restore") return restore_alone(argv[2]);
    if ((argc == 2 || argc == 3) && std::string(argv[1]) == "--fillers") {
      return fillers_alone(argc == 3 ? std::stoull(argv[2]) : kFillerBytes);
    }
    if (argc == 3 && std::string(argv[1]) == "--import") return import_alone(argv[2]);
    if ((argc == 2 || argc == 3) && std::string(argv[1]) == "--bounded") {
      return bounded(argc == 3 ? std::stod(argv[2]) : 1'000'000.0);
    }
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--write") {
      return write_backup_file(argv[2], argc == 4 ? std::stod(argv[3]) : 1'000'000.0);
    }
    return run_all();
  } catch (const std::exception& e) {
    std::cerr << "backup_bench: " << e.what() << "\n";
    return 1;
  }
}
