// What the program's exit costs over a long history: the shutdown flush as the program runs it
// (the open interval closed, the row spans marked, and the cloud backup of the default "on_exit"
// schedule, signed in to a drive on 127.0.0.1 that takes the upload as fast as it comes), timed
// from its start to its return, beside the bound it keeps. What the drive received and the
// flush's own report on standard error say where the upload ended; the machine's load is printed
// beside the figures.
//
// Usage: exit_bench [ROWS]      over a fresh history of about ROWS rows (a million unless given)
//                               in the temporary folder ($TMPDIR)
//        exit_bench --data DIR  over the history that fill_history wrote under DIR, which the
//                               flush then changes as it changes the program's
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/shutdown_flush.hpp"
#include "common/clock.hpp"
#include "db/schema/open_database.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "platform/platform.hpp"
#include "support/generated_history.hpp"
#include "support/local_drive.hpp"

namespace {

namespace fs = std::filesystem;

double load_average() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

quorlane::db::Database open_under(const quorlane::platform::FakeKnownFolders& folders,
                                  const quorlane::Clock& clock) {
  auto db = quorlane::db::open_database(folders, clock);
  if (!db) throw std::runtime_error(db.error());
  return std::move(*db);
}

// About `rows` rows over as many days as it takes at the generator's usual day.
std::int64_t write_history(const quorlane::platform::FakeKnownFolders& folders,
                           const quorlane::Clock& clock, double rows) {
  constexpr double kDefaultRows = 1'000'000;
  quorlane::bench::HistoryOptions options;
  options.days = static_cast<int>(options.days * rows / kDefaultRows);
  options.first_day_ms = clock.now_ms() - std::int64_t{options.days + 1} * 86'400'000;
  quorlane::db::Database db = open_under(folders, clock);
  auto conn = db.conn->lock();
  // Only the writing of the history, which is not measured, keeps its pages in memory.
  if (!conn->exec_batch("PRAGMA cache_size = -4000000; PRAGMA synchronous = OFF")) {
    throw std::runtime_error("cannot set the writing's pragmas");
  }
  const std::int64_t written = quorlane::bench::write_generated_history(*conn, options);
  if (!conn->exec_batch("PRAGMA wal_checkpoint(TRUNCATE)")) {
    throw std::runtime_error("cannot checkpoint the history");
  }
  return written;
}

void measure(const fs::path& data) {
  const quorlane::SystemClock& clock = quorlane::SystemClock::instance();
  const quorlane::platform::FakeKnownFolders folders(data);
  quorlane::db::Database db = open_under(folders, clock);
  quorlane::bench::LocalDrive drive(data / "none");
  const quorlane::google_drive::CloudConfig cloud = drive.signed_in(db);
  quorlane::platform::Platform platform;
  platform.clock = &clock;
  platform.folders = &folders;
  std::uint64_t rows = 0;
  {
    auto count = db.conn->lock()->prepare("SELECT count(*) FROM activity_intervals");
    if (!count || !count->step().value_or(false)) throw std::runtime_error("cannot count the rows");
    rows = static_cast<std::uint64_t>(count->column_int64(0));
  }
  const double load_before = load_average();
  const auto start = std::chrono::steady_clock::now();
  quorlane::app::shutdown_flush(db, platform, cloud);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("rows: %llu, load average %.1f before, %.1f after\n",
              static_cast<unsigned long long>(rows), load_before, load_average());
  std::printf("exit (shutdown flush):  %6.1f s of a %lld s bound; the drive received %.1f MiB\n",
              seconds, static_cast<long long>(quorlane::app::kShutdownBudget.count()),
              static_cast<double>(drive.uploaded_bytes()) / (1024.0 * 1024.0));
}

int run(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--data") {
    measure(argv[2]);
    return 0;
  }
  const double rows = argc == 2 ? std::strtod(argv[1], nullptr) : 1'000'000;
  const fs::path root =
      fs::temp_directory_path() / ("quorlane-exit-bench-" + std::to_string(::getpid()));
  struct Removed {
    fs::path root;
    ~Removed() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } removed{root};
  const quorlane::platform::FakeKnownFolders folders(root);
  const auto written = write_history(folders, quorlane::SystemClock::instance(), rows);
  std::fprintf(stderr, "history of %lld rows written\n", static_cast<long long>(written));
  measure(root);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "exit_bench: %s\n", error.what());
    return 1;
  }
}
