// Opening a database with three years of activity: the first open of a history without caches
// (which leaves them to the reports), the first lifetime overview after it, which fills the daily
// cache of every past day, and every later open, which must find nothing to do without walking
// the history (also on one year and on no history, and the search for missing days alone). The
// background warm-up after such an open: its total time and its longest single lock hold, beside
// the fill at once of the same days, and the first lifetime overview after it. Beside them, in
// the same run: one plain aggregate over all rows, and the grouped day-list query that a walk
// over every row would cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/clock.hpp"
#include "db/daily/cache_warmup.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/schema/open_database.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "reports/lifetime_overview.hpp"
#include "support/generated_history.hpp"

namespace {

using quorlane::FixedClock;
using quorlane::db::Database;
namespace fs = std::filesystem;

// A database under a temporary folder holding `days` of generated history and no caches.
struct HistoryFile {
  HistoryFile(const std::string& name, int days)
      : dir(fs::temp_directory_path() /
            ("quorlane-bench-" + name + "-" + std::to_string(::getpid()))),
        folders(dir) {
    quorlane::bench::HistoryOptions options;
    options.days = days;
    clock.set(options.first_day_ms + std::int64_t{days} * 86'400'000 + 43'200'000);
    Database db = open();
    rows = quorlane::bench::write_generated_history(*db.conn->lock(), options);
    drop_caches(db);
  }
  ~HistoryFile() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  Database open() const {
    auto db = quorlane::db::open_database(folders, clock);
    if (!db) throw std::runtime_error(db.error());
    return std::move(*db);
  }

  static void drop_caches(Database& db) {
    auto done = db.conn->lock()->exec_batch(
        "DELETE FROM daily_summary_cache; DELETE FROM daily_app_cache; "
        "DELETE FROM daily_web_cache; DELETE FROM daily_hour_cache; "
        "PRAGMA wal_checkpoint(TRUNCATE);");
    if (!done) throw std::runtime_error(done.error());
  }

  fs::path dir;
  quorlane::platform::FakeKnownFolders folders;
  FixedClock clock;
  std::int64_t rows = 0;
};

void first_open(benchmark::State& state, const HistoryFile* file) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Database db = file->open();
      HistoryFile::drop_caches(db);
    }
    state.ResumeTiming();
    Database db = file->open();
    state.PauseTiming();
    db = Database{};
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(file->rows);
}

// Runs `timed` for each iteration on a fresh open of `file` whose caches were dropped, after
// `untimed` (outside the timing) on the same open.
template <typename Timed, typename Untimed>
void on_uncached_open(benchmark::State& state, const HistoryFile* file, Timed timed,
                      Untimed untimed) {
  for (auto _ : state) {
    state.PauseTiming();
    Database db = file->open();
    HistoryFile::drop_caches(db);
    untimed(db);
    state.ResumeTiming();
    timed(db);
    state.PauseTiming();
    db = Database{};
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(file->rows);
}

void no_preparation(Database& /*db*/) {}

void overview(Database& db) {
  auto built = quorlane::reports::build_lifetime_overview(db);
  if (!built) throw std::runtime_error(built.error());
  benchmark::DoNotOptimize(built->total_active_seconds);
}

// The lifetime overview of a history without caches: it fills every past day first.
void first_overview(benchmark::State& state, const HistoryFile* file) {
  on_uncached_open(state, file, overview, no_preparation);
}

// The fill at once of every past day after an uncached open, as the first overview runs it
// (with the walk for the longest row span).
void fill_at_once(benchmark::State& state, const HistoryFile* file) {
  on_uncached_open(
      state, file,
      [file](Database& db) {
        auto filled = quorlane::db::fill_missing_daily_caches(*db.conn, file->clock);
        if (!filled) throw std::runtime_error(filled.error());
      },
      no_preparation);
}

// Times the lock holds of a warm-up: each runs from the end of one pause to the start of the next.
struct HoldTimer {
  using Clock = std::chrono::steady_clock;
  Clock::time_point since = Clock::now();
  double longest_ms = 0;
  double total_ms = 0;
  int holds = 0;

  void end_hold() {
    const auto now = Clock::now();
    const double held = std::chrono::duration<double, std::milli>(now - since).count();
    longest_ms = std::max(longest_ms, held);
    total_ms += held;
    ++holds;
    since = now;
  }
  quorlane::db::WarmupPace pace(std::int64_t rows, std::size_t days) {
    quorlane::db::WarmupPace p;
    p.rows_per_step = rows;
    p.days_per_step = days;
    p.pause = [this] { end_hold(); };
    return p;
  }
};

// The warm-up without its pauses after an uncached open: arguments are rows per step of the span
// walk and days per step of the fill. Counters: each part's time and longest lock hold.
void warmup(benchmark::State& state, const HistoryFile* file) {
  HoldTimer span;
  HoldTimer days;
  const auto warm = [&](Database& db) {
    span.since = HoldTimer::Clock::now();
    const auto span_pace = span.pace(state.range(0), 0);
    if (auto learned = quorlane::db::learn_longest_row_span(*db.conn, span_pace); !learned) {
      throw std::runtime_error(learned.error());
    }
    span.end_hold();
    days.since = HoldTimer::Clock::now();
    const auto day_pace = days.pace(0, static_cast<std::size_t>(state.range(1)));
    auto filled = quorlane::db::fill_missing_days_in_steps(*db.conn, file->clock, day_pace);
    if (!filled) throw std::runtime_error(filled.error());
    days.end_hold();
  };
  on_uncached_open(state, file, warm, [&](Database& /*db*/) {
    span = HoldTimer{};
    days = HoldTimer{};
  });
  state.counters["span_ms"] = span.total_ms;
  state.counters["span_hold_ms"] = span.longest_ms;
  state.counters["fill_ms"] = days.total_ms;
  state.counters["fill_hold_ms"] = days.longest_ms;
  state.counters["holds"] = span.holds + days.holds;
}

// The first lifetime overview once the warm-up has run.
void overview_after_warmup(benchmark::State& state, const HistoryFile* file) {
  on_uncached_open(state, file, overview,
                   [](Database& db) { quorlane::db::warm_caches(db, quorlane::db::WarmupPace{}); });
}

void later_open(benchmark::State& state, const HistoryFile* file) {
  {
    // Every timed open finds the caches complete.
    Database db = file->open();
    if (auto filled = quorlane::db::fill_missing_daily_caches(*db.conn, file->clock); !filled) {
      throw std::runtime_error(filled.error());
    }
  }
  for (auto _ : state) {
    Database db = file->open();
    benchmark::DoNotOptimize(db.conn);
  }
  state.counters["rows"] = static_cast<double>(file->rows);
}

void run_query(benchmark::State& state, const HistoryFile* file, const char* sql) {
  Database db = file->open();
  for (auto _ : state) {
    auto conn = db.conn->lock();
    auto stmt = conn->prepare(sql);
    if (!stmt) throw std::runtime_error(stmt.error());
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      benchmark::DoNotOptimize(stmt->column_int64(0));
    }
  }
  state.counters["rows"] = static_cast<double>(file->rows);
}

// The part of a later open that looks for missing days, alone.
void fill_with_nothing_missing(benchmark::State& state, const HistoryFile* file) {
  Database db = file->open();
  for (auto _ : state) {
    auto done = quorlane::db::fill_missing_daily_caches(*db.conn, file->clock);
    benchmark::DoNotOptimize(done);
  }
  state.counters["rows"] = static_cast<double>(file->rows);
}

constexpr const char* kPlainAggregate =
    "SELECT COUNT(*), SUM(duration_seconds) FROM activity_intervals";
constexpr const char* kGroupedDayList =
    "SELECT DISTINCT strftime('%Y-%m-%d', datetime(start_time/1000, 'unixepoch', 'localtime')) "
    "as day_date, MIN(start_time) as min_st, MAX(end_time) as max_et FROM activity_intervals "
    "WHERE start_time > 0 GROUP BY day_date HAVING day_date < '9999-12-31' AND day_date NOT IN "
    "(SELECT date_str FROM daily_summary_cache) ORDER BY day_date ASC";

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  benchmark::Initialize(&argc, argv);
  std::cerr << "generating history...\n";
  const HistoryFile three_years("3y", 3 * 365);
  const HistoryFile one_year("1y", 365);
  const HistoryFile empty("empty", 0);
  std::cerr << "rows: " << three_years.rows << " (3 years), " << one_year.rows << " (1 year)\n";

  benchmark::RegisterBenchmark("FirstOpen/3y", first_open, &three_years)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("FirstOverview/3y", first_overview, &three_years)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("FillAtOnce/3y", fill_at_once, &three_years)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("Warmup/3y", warmup, &three_years)
      ->Args({30'000, 2})
      ->Args({20'000, 1})
      ->Args({50'000, 4})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("OverviewAfterWarmup/3y", overview_after_warmup, &three_years)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("LaterOpen/1y", later_open, &one_year)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LaterOpen/3y", later_open, &three_years)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LaterOpen/empty", later_open, &empty)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FillNothingMissing/1y", fill_with_nothing_missing, &one_year)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FillNothingMissing/3y", fill_with_nothing_missing, &three_years)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PlainAggregate/3y", run_query, &three_years, kPlainAggregate)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("GroupedDayList/3y", run_query, &three_years, kGroupedDayList)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
