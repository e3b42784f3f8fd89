// The CSV export of every stored row, at 1M and 5M generated rows: how fast its text is made
// (MB of CSV text a second) and how much memory the process needs for it beyond what it held
// before (peak resident set, as a multiple of the text), and the whole process's peak beside the
// text, as the backup benchmark gives it for the backup export. Beside it, in the same run, the two
// floors any export that holds its text pays: the plain scan of the same rows (stepping and
// reading every column) and the first touch of fresh memory of the text's size (on some virtual
// machines the slower of the two); then the CSV text alone, and the command's answer as the shell
// hands it to the window (command handler, shell).
// Each measurement runs in a child process of its own, so that peaks do not mix.
// The histories are generated once and kept beside this program ("csv-histories/"); pass
// "--rows N" (repeatable) to choose other sizes.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/app_state.hpp"
#include "commands/command_table.hpp"
#include "commands/task_runtime.hpp"
#include "db/schema/open_database.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "reports/csv_export.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "support/generated_history.hpp"

namespace {

using namespace quorlane;
namespace fs = std::filesystem;

constexpr std::int64_t kDayMs = 86'400'000;
constexpr double kMb = 1e6;

// The generator writes about a million rows over three years; more rows are more years.
bench::HistoryOptions options_for(std::int64_t rows) {
  bench::HistoryOptions options;
  options.days =
      static_cast<int>(static_cast<double>(options.days) * static_cast<double>(rows) / 1e6);
  return options;
}

fs::path history_folder(std::int64_t rows) {
  return fs::read_symlink("/proc/self/exe").parent_path() / "csv-histories" / std::to_string(rows);
}

// A clock a day after the generated history, so that every day of it is a past day.
void set_after(FixedClock& clock, const bench::HistoryOptions& options) {
  clock.set(options.first_day_ms + std::int64_t{options.days + 1} * kDayMs);
}

void ensure_history(std::int64_t rows) {
  const fs::path dir = history_folder(rows);
  if (fs::exists(dir / "done")) return;
  fs::remove_all(dir);
  const platform::FakeKnownFolders folders(dir);
  const auto options = options_for(rows);
  FixedClock clock;
  set_after(clock, options);
  std::fprintf(stderr, "generating %lld rows in %s...\n", static_cast<long long>(rows),
               dir.c_str());
  {
    auto opened = db::open_database(folders, clock);
    if (!opened) throw std::runtime_error(opened.error());
    const auto written = bench::write_generated_history(*opened->conn->lock(), options);
    std::fprintf(stderr, "written: %lld\n", static_cast<long long>(written));
  }
  {
    // The second open fills the daily caches, as the program's own would.
    auto opened = db::open_database(folders, clock);
    if (!opened) throw std::runtime_error(opened.error());
  }
  std::ofstream(dir / "done") << "ok\n";
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in bytes.
std::int64_t status_bytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.starts_with(prefix)) return std::stoll(line.substr(prefix.size())) * 1024;
  }
  throw std::runtime_error(std::string("no ") + key + " in /proc/self/status");
}

// Sets the peak resident set back to the current one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Measured {
  double seconds = 0;
  std::int64_t text_bytes = 0;  // the CSV text the variant stands for
  std::int64_t extra_peak = 0;  // peak resident set less the resident set before
  std::int64_t peak = 0;        // the process's peak resident set
};

// Steps over the export's rows reading every column; answers the bytes read.
std::int64_t plain_scan(db::Database& db) {
  auto conn = db.conn->lock();
  auto stmt = conn->prepare(
      "SELECT id, start_time, end_time, duration_seconds, process_name, app_name, window_title, "
      "site_domain, category, is_idle FROM activity_intervals ORDER BY start_time ASC");
  if (!stmt) throw std::runtime_error(stmt.error());
  std::int64_t bytes = 0;
  for (auto more = stmt->step(); more && *more; more = stmt->step()) {
    for (int i = 0; i < 4; ++i) bytes += stmt->column_int64(i) != 0;
    for (int i = 4; i < 9; ++i) bytes += static_cast<std::int64_t>(stmt->column_text(i).size());
    bytes += stmt->column_int64(9);
  }
  return bytes;
}

// The command's answer as the shell hands it to the window, through the command handler and the
// shell: the text as it stands, which the window serves to the page in pieces.
std::int64_t reply_bytes(db::Database& db) {
  platform::Platform platform;
  commands::TaskRuntime tasks;
  shell::FakeShell fake;
  fake.manage(std::make_shared<commands::AppState>(commands::AppState{db, {}}));
  fake.set_command_handler([&](shell::CommandRequest& request) {
    return commands::invoke_handler(request, commands::CommandEnv{&platform, &tasks, nullptr, {}});
  });
  const auto id = fake.call("export_csv_data");
  fake.drain();
  auto answer = fake.take_answer(id);
  if (!answer || !answer->ok || answer->form != shell::AnswerForm::text) {
    throw std::runtime_error("export_csv_data did not answer its text");
  }
  return static_cast<std::int64_t>(answer->body.size());
}

// Writes every page of a fresh buffer of `bytes`.
std::int64_t fresh_memory(std::int64_t bytes) {
  std::string buffer(static_cast<std::size_t>(bytes), ' ');
  return static_cast<std::int64_t>(buffer.size()) + buffer[buffer.size() / 2];
}

enum class Variant { kPlainScan, kFreshMemory, kCsvText, kReply };

Measured measure_here(std::int64_t rows, Variant variant) {
  const auto options = options_for(rows);
  FixedClock clock;
  set_after(clock, options);
  const platform::FakeKnownFolders folders(history_folder(rows));
  auto opened = db::open_database(folders, clock);
  if (!opened) throw std::runtime_error(opened.error());
  std::int64_t text_bytes = 0;
  {
    // The CSV text's size, for every variant's ratios; its memory is gone before the reset.
    auto csv = reports::build_csv_export(*opened);
    if (!csv) throw std::runtime_error(csv.error());
    text_bytes = static_cast<std::int64_t>(csv->size());
  }
  reset_peak();
  const std::int64_t before = status_bytes("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  std::int64_t made = 0;
  switch (variant) {
    case Variant::kPlainScan:
      made = plain_scan(*opened);
      break;
    case Variant::kFreshMemory:
      made = fresh_memory(text_bytes);
      break;
    case Variant::kCsvText: {
      auto csv = reports::build_csv_export(*opened);
      if (!csv) throw std::runtime_error(csv.error());
      made = static_cast<std::int64_t>(csv->size());
      break;
    }
    case Variant::kReply:
      made = reply_bytes(*opened);
      break;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (made == 0) throw std::runtime_error("nothing made");
  const std::int64_t peak = status_bytes("VmHWM");
  return Measured{took.count(), text_bytes, peak - before, peak};
}

// Runs one measurement in a child process and reads its figures back through a pipe.
Measured measure(std::int64_t rows, Variant variant) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    int code = 0;
    Measured m;
    try {
      m = measure_here(rows, variant);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      code = 1;
    }
    (void)!write(fds[1], &m, sizeof m);
    _exit(code);
  }
  close(fds[1]);
  Measured m;
  const auto got = read(fds[0], &m, sizeof m);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != sizeof m || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("measurement failed");
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  std::vector<std::int64_t> sizes;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--rows") sizes.push_back(std::stoll(argv[i + 1]));
  }
  if (sizes.empty()) sizes = {1'000'000, 5'000'000};
  try {
    std::printf("%-10s %-11s %9s %9s %9s %8s %13s %9s %7s %11s\n", "rows", "variant", "text MB",
                "seconds", "MB/s", "x scan", "x scan+touch", "peak+ MB", "x text", "peak/text");
    for (const std::int64_t rows : sizes) {
      ensure_history(rows);
      const Measured scan = measure(rows, Variant::kPlainScan);
      const Measured touch = measure(rows, Variant::kFreshMemory);
      const struct {
        const char* name;
        Measured m;
      } lines[] = {{"plain-scan", scan},
                   {"fresh-mem", touch},
                   {"csv-text", measure(rows, Variant::kCsvText)},
                   {"reply", measure(rows, Variant::kReply)}};
      for (const auto& [name, m] : lines) {
        const double text_mb = static_cast<double>(m.text_bytes) / kMb;
        std::printf("%-10lld %-11s %9.1f %9.3f %9.1f %8.2f %13.2f %9.1f %7.2f %11.2f\n",
                    static_cast<long long>(rows), name, text_mb, m.seconds, text_mb / m.seconds,
                    m.seconds / scan.seconds, m.seconds / (scan.seconds + touch.seconds),
                    static_cast<double>(m.extra_peak) / kMb,
                    static_cast<double>(m.extra_peak) / static_cast<double>(m.text_bytes),
                    static_cast<double>(m.peak) / static_cast<double>(m.text_bytes));
      }
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
