// What a start costs as the history grows (about 0.1 and 1 million rows, and 10 million with
// QUORLANE_BENCH_START_LARGE set), every past day cached and the longest row span marked by the
// run before: the open with the background warm-up when there is nothing to do (its CPU), and
// the first dashboard of today after the open, beside a warm one. Beside them, in the same run,
// the same first dashboard on a file without the mark, which walks every row for the span.
// The page's first answers after an open (the device list, today's dashboard and timeline,
// read as the reading worker reads them, through a connection of its own) stand beside the
// grouped scan over every row that the device list cost before it was kept per device. Last for
// each size, one tracker write (a new interval of today through the program's writer, with the
// connection's triggers) and one checkpoint pass, each beside the same with the triggers that note
// other programs' writes set aside, and the tracker's row through a plain insert on a connection of
// its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "common/local_time.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/cache_warmup.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/intervals/interval_row.hpp"
#include "db/intervals/row_span.hpp"
#include "db/reading/store_reader.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/schema/open_database.hpp"
#include "db/sqlite/connection.hpp"
#include "db/sqlite/run_statement.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "reports/dashboard.hpp"
#include "reports/devices.hpp"
#include "reports/timeline.hpp"
#include "support/generated_history.hpp"
#include "support/plain_connection.hpp"

namespace {

using quorlane::FixedClock;
using quorlane::db::Database;
namespace fs = std::filesystem;

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kRowsPerDay = 920;  // the generator's mean over working days and weekends

// A history of about `rows` rows ending yesterday, left as a run of the program leaves it.
struct History {
  explicit History(std::int64_t wanted)
      : dir(fs::temp_directory_path() /
            ("quorlane-start-bench-" + std::to_string(wanted) + "-" + std::to_string(::getpid()))),
        folders(dir) {
    quorlane::bench::HistoryOptions options;
    options.days = static_cast<int>(wanted / kRowsPerDay);
    options.first_day_ms = 1'767'225'600'000 - std::int64_t{options.days} * kDayMs;
    clock.set(options.first_day_ms);
    Database db = open();
    {
      auto conn = db.conn->lock();
      // Only the writing of the history, which is not measured, keeps its pages in memory.
      if (!conn->exec_batch("PRAGMA cache_size = -4000000; PRAGMA synchronous = OFF")) {
        throw std::runtime_error("cannot set the writing's pragmas");
      }
      rows = quorlane::bench::write_generated_history(*conn, options);
    }
    clock.set(1'767'225'600'000 +
              std::int64_t{12} * 3'600'000);  // noon of the day after the history
    db = Database{};
    db = open();
    quorlane::db::warm_caches(db, quorlane::db::WarmupPace{});
    quorlane::db::mark_row_spans(*db.conn->lock());
    auto window = quorlane::db::local_day_window(quorlane::local_date_of(clock.now_ms()));
    today_lo = *window.lo;
    today_hi = *window.hi;
  }
  ~History() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  Database open() const {
    auto opened = quorlane::db::open_database(folders, clock);
    if (!opened) throw std::runtime_error(opened.error());
    return std::move(*opened);
  }

  fs::path dir;
  quorlane::platform::FakeKnownFolders folders;
  FixedClock clock;
  std::int64_t rows = 0;
  std::int64_t today_lo = 0;
  std::int64_t today_hi = 0;
};

void dashboard_of_today(Database& db, const History& history) {
  auto summary = quorlane::reports::build_dashboard_summary(db, history.today_lo, history.today_hi,
                                                            std::nullopt);
  if (!summary) throw std::runtime_error(summary.error());
  benchmark::DoNotOptimize(summary->total_active_seconds);
}

// The open and the whole warm-up without its pauses, on a file with nothing to do.
void start_with_nothing_to_do(benchmark::State& state, const History* history) {
  for (auto _ : state) {
    Database db = history->open();
    quorlane::db::warm_caches(db, quorlane::db::WarmupPace{});
    state.PauseTiming();
    db = Database{};
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(history->rows);
}

// The first dashboard after an open; `drop_mark` opens the file as one without a mark.
void first_dashboard(benchmark::State& state, const History* history, bool drop_mark) {
  for (auto _ : state) {
    state.PauseTiming();
    Database db = history->open();
    if (drop_mark) {
      auto conn = db.conn->lock();
      if (!conn->exec_batch("DELETE FROM row_span_mark")) throw std::runtime_error("no mark");
      conn->row_span_bound().longest.reset();
      conn->row_span_bound().walk_from_id = std::numeric_limits<std::int64_t>::min();
      conn->row_span_bound().walked_before = 0;
    }
    state.ResumeTiming();
    dashboard_of_today(db, *history);
    state.PauseTiming();
    if (drop_mark) quorlane::db::mark_row_spans(*db.conn->lock());
    db = Database{};
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(history->rows);
}

// The page's first reads after an open, as the reading worker makes them.
void first_page_answers(benchmark::State& state, const History* history) {
  for (auto _ : state) {
    state.PauseTiming();
    Database db = history->open();
    state.ResumeTiming();
    auto reader = quorlane::db::StoreReader::open(db);
    if (!reader) throw std::runtime_error(reader.error());
    reader->read([&](Database& view) {
      auto devices = quorlane::reports::query_available_devices(view);
      if (!devices) throw std::runtime_error(devices.error());
      dashboard_of_today(view, *history);
      auto timeline = quorlane::reports::query_day_timeline(view, history->today_lo,
                                                            history->today_hi, 2000, std::nullopt);
      if (!timeline) throw std::runtime_error(timeline.error());
      benchmark::DoNotOptimize(devices->size() + timeline->size());
      return 0;
    });
    state.PauseTiming();
    db = Database{};
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(history->rows);
}

// The device list as one grouped scan over every row, as it was read before it was kept.
void devices_by_full_scan(benchmark::State& state, const History* history) {
  Database db = history->open();
  for (auto _ : state) {
    auto conn = db.conn->lock();
    auto stmt = conn->prepare(
        "SELECT COALESCE(device_name, 'Unknown'), COALESCE(os_platform, 'windows'), COUNT(*), "
        "MAX(end_time) FROM activity_intervals WHERE device_name IS NOT NULL AND device_name != "
        "'' GROUP BY device_name, os_platform ORDER BY MAX(end_time) DESC");
    if (!stmt) throw std::runtime_error(stmt.error());
    for (auto row = stmt->step(); row && *row; row = stmt->step()) {
      benchmark::DoNotOptimize(stmt->column_int64(2));
    }
  }
  state.counters["rows"] = static_cast<double>(history->rows);
}

void warm_dashboard(benchmark::State& state, const History* history) {
  Database db = history->open();
  dashboard_of_today(db, *history);
  for (auto _ : state) dashboard_of_today(db, *history);
  state.counters["rows"] = static_cast<double>(history->rows);
}

quorlane::db::ActivityInterval interval_of_today(const History& history, std::int64_t n) {
  const std::int64_t start = history.today_lo + 3'600'000 + n * 60'000;
  // Two applications by turns: each write is a new row, as at an application switch.
  const char* app = n % 2 == 0 ? "Editor" : "Terminal";
  return {std::nullopt, start,        start + 30'000, 30,       "linux", "bench-pc",   app,  app,
          "title",      std::nullopt, "Core Work",    "normal", 1,       "app_switch", false};
}

// One tracker write: a finished interval stored through the program's writer.
void tracker_write(benchmark::State& state, const History* history) {
  Database db = history->open();
  std::int64_t n = 0;
  for (auto _ : state) {
    if (!quorlane::db::insert_or_merge_interval(*db.conn, interval_of_today(*history, n++))) {
      throw std::runtime_error("tracker write failed");
    }
  }
  state.counters["rows"] = static_cast<double>(history->rows);
}

// The triggers that note other programs' writes (written_days_*), as the file holds them: set
// aside for the runs that measure a write without them, and put back as they were, each within a
// write transaction of the program, so that the file keeps its schema mark and the next open
// takes up the notes as usual.
class NotesSetAside {
 public:
  explicit NotesSetAside(Database& db) : db_(db) {
    auto conn = db_.conn->lock();
    auto stmt = conn->prepare(
        "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name LIKE 'written_days_%'");
    if (!stmt) throw std::runtime_error(stmt.error());
    for (auto row = stmt->step(); row && *row; row = stmt->step()) {
      triggers_.push_back(stmt->column_text(0));
    }
    if (triggers_.empty()) throw std::runtime_error("no noting triggers");
    run(*conn,
        "DROP TRIGGER written_days_insert; DROP TRIGGER written_days_replace; "
        "DROP TRIGGER written_days_update; DROP TRIGGER written_days_delete; "
        "DROP TRIGGER written_days_move");
  }
  NotesSetAside(const NotesSetAside&) = delete;
  NotesSetAside& operator=(const NotesSetAside&) = delete;
  ~NotesSetAside() {
    auto conn = db_.conn->lock();
    for (const std::string& sql : triggers_) run(*conn, sql);
  }

 private:
  static void run(quorlane::db::Connection& conn, const std::string& sql) {
    if (!quorlane::db::run_in_transaction(conn, [&] { return conn.exec_batch(sql); })) {
      throw std::runtime_error("cannot set the noting triggers aside or back");
    }
  }

  Database& db_;
  std::vector<std::string> triggers_;
};

// One tracker write as above, with the noting triggers set aside: their cost is the difference.
void tracker_write_without_notes(benchmark::State& state, const History* history) {
  Database db = history->open();
  const NotesSetAside aside(db);
  // After the rows of the write with them.
  std::int64_t n = 10'000;
  for (auto _ : state) {
    if (!quorlane::db::insert_or_merge_interval(*db.conn, interval_of_today(*history, n++))) {
      throw std::runtime_error("tracker write failed");
    }
  }
  state.counters["rows"] = static_cast<double>(history->rows);
}

// One checkpoint pass a second of the open interval of today, each of which writes its progress
// into the interval's row (the first pass, which inserts the row, comes before the measured ones).
// `notes` false sets the noting triggers aside.
void checkpoint(benchmark::State& state, const History* history, bool notes) {
  FixedClock clock(history->clock.now_ms(), 0);
  auto opened = quorlane::db::open_database(history->folders, clock);
  if (!opened) throw std::runtime_error(opened.error());
  Database db = std::move(*opened);
  std::optional<NotesSetAside> aside;
  if (!notes) aside.emplace(db);
  // Each run's own interval: the other run's row stays closed.
  *db.current_interval->lock() = interval_of_today(*history, notes ? 2'000'000 : 2'000'001);
  db.current_interval->lock()->value().start_time = clock.now_ms();
  clock.advance(1000);
  quorlane::db::checkpoint_pass(db);
  if (!db.checkpoint->lock()->stored) throw std::runtime_error("checkpoint failed");
  for (auto _ : state) {
    clock.advance(1000);
    quorlane::db::checkpoint_pass(db);
  }
  *db.current_interval->lock() = std::nullopt;
  state.counters["rows"] = static_cast<double>(history->rows);
}

// The reference: the same rows by one prepared INSERT each, on a plain connection to the file.
void plain_insert(benchmark::State& state, const History* history) {
  const std::string path = history->open().conn->lock()->file_path().string();
  quorlane::db::Connection conn = quorlane::bench::open_plain_connection(path);
  auto insert = conn.prepare(quorlane::db::kInsertNewRow);
  if (!insert) throw std::runtime_error(insert.error());
  // After the tracker writes' rows.
  std::int64_t n = 1'000'000;
  for (auto _ : state) {
    const auto row = interval_of_today(*history, n++);
    insert->reset();
    quorlane::db::bind_new_row(*insert, row);
    if (!insert->run()) throw std::runtime_error("plain insert failed");
  }
  state.counters["rows"] = static_cast<double>(history->rows);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  benchmark::Initialize(&argc, argv);
  std::vector<std::int64_t> sizes{100'000, 1'000'000};
  if (std::getenv("QUORLANE_BENCH_START_LARGE") != nullptr) sizes.push_back(10'000'000);
  std::vector<std::unique_ptr<History>> histories;
  for (const std::int64_t size : sizes) {
    std::cerr << "generating about " << size << " rows...\n";
    histories.push_back(std::make_unique<History>(size));
  }
  const auto ms = benchmark::kMillisecond;
  for (const auto& history : histories) {
    const std::string rows = std::to_string(history->rows);
    benchmark::RegisterBenchmark(("StartNothingToDo/" + rows).c_str(), start_with_nothing_to_do,
                                 history.get())
        ->Unit(ms)
        ->Iterations(5);
    benchmark::RegisterBenchmark(("FirstDashboard/" + rows).c_str(), first_dashboard, history.get(),
                                 false)
        ->Unit(ms)
        ->Iterations(5);
    benchmark::RegisterBenchmark(("FirstDashboardWithoutMark/" + rows).c_str(), first_dashboard,
                                 history.get(), true)
        ->Unit(ms)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("WarmDashboard/" + rows).c_str(), warm_dashboard, history.get())
        ->Unit(ms);
    benchmark::RegisterBenchmark(("FirstPageAnswers/" + rows).c_str(), first_page_answers,
                                 history.get())
        ->Unit(ms)
        ->Iterations(5);
    benchmark::RegisterBenchmark(("DevicesByFullScan/" + rows).c_str(), devices_by_full_scan,
                                 history.get())
        ->Unit(ms)
        ->Iterations(3);
    // Last: they add rows to today.
    benchmark::RegisterBenchmark(("TrackerWrite/" + rows).c_str(), tracker_write, history.get())
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2000);
    benchmark::RegisterBenchmark(("TrackerWriteWithoutNotes/" + rows).c_str(),
                                 tracker_write_without_notes, history.get())
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2000);
    benchmark::RegisterBenchmark(("PlainInsert/" + rows).c_str(), plain_insert, history.get())
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2000);
    benchmark::RegisterBenchmark(("Checkpoint/" + rows).c_str(), checkpoint, history.get(), true)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2000);
    benchmark::RegisterBenchmark(("CheckpointWithoutNotes/" + rows).c_str(), checkpoint,
                                 history.get(), false)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2000);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
