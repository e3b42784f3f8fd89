// The reports over three years of generated activity (about a million rows, daily caches
// filled): the dashboard of one day, one week and one month, the periodic report of a month and
// the lifetime overview. Beside each, in the same run, a plain SQLite aggregate that reads the
// same rows: the window's rows grouped by application and category, or every row for the
// lifetime overview.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/clock.hpp"
#include "common/local_time.hpp"
#include "db/aggregation/aggregation_rules.hpp"
#include "db/daily/daily_cache.hpp"
#include "db/intervals/row_span.hpp"
#include "db/schema/open_database.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "reports/dashboard.hpp"
#include "reports/lifetime_overview.hpp"
#include "reports/periodic_report.hpp"
#include "support/generated_history.hpp"

namespace {

using quorlane::FixedClock;
using quorlane::db::Database;
namespace fs = std::filesystem;
namespace reports = quorlane::reports;

constexpr std::int64_t kDayMs = 86'400'000;

// Three years of history with every past day cached; now is one hour after the last row, so that
// today has rows of its own. With QUORLANE_BENCH_HISTORY_DIR set, thirty years (about ten million
// rows, from 1996) are written into that folder once and kept there for later runs.
struct History {
  History() : dir(history_dir()), folders(dir), keep(std::getenv(kKeepVariable) != nullptr) {
    quorlane::bench::HistoryOptions options;
    if (keep) {
      options.first_day_ms = 820'454'400'000;  // 1996-01-01 00:00 UTC
      options.days = 30 * 365;
    }
    clock.set(options.first_day_ms);
    db = open();
    rows = stored_rows();
    if (rows == 0) rows = quorlane::bench::write_generated_history(*db.conn->lock(), options);
    first_day_ms = options.first_day_ms;
    clock.set(last_end() + 3'600'000);
    db = Database{};
    db = open();
    if (auto filled = quorlane::db::fill_missing_daily_caches(*db.conn, clock); !filled) {
      throw std::runtime_error(filled.error());
    }
    // The program learns the longest span in the background after its start.
    (void)quorlane::db::known_longest_row_span(*db.conn->lock());
  }
  ~History() {
    db = Database{};
    if (keep) return;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  static constexpr const char* kKeepVariable = "QUORLANE_BENCH_HISTORY_DIR";

  static fs::path history_dir() {
    if (const char* kept = std::getenv(kKeepVariable)) return kept;
    return fs::temp_directory_path() / ("quorlane-reports-bench-" + std::to_string(::getpid()));
  }

  std::int64_t stored_rows() const {
    auto conn = db.conn->lock();
    auto stmt = conn->prepare("SELECT COUNT(*) FROM activity_intervals");
    if (!stmt || !stmt->step()) throw std::runtime_error("no history table");
    return stmt->column_int64(0);
  }

  std::int64_t last_end() const {
    auto conn = db.conn->lock();
    auto stmt = conn->prepare("SELECT MAX(end_time) FROM activity_intervals");
    if (!stmt || !stmt->step()) throw std::runtime_error("no history");
    return stmt->column_int64(0);
  }

  Database open() const {
    auto opened = quorlane::db::open_database(folders, clock);
    if (!opened) throw std::runtime_error(opened.error());
    return std::move(*opened);
  }

  // The local day `days_back` days before today, as the page sends it.
  reports::DayRange day(int days_back) const {
    const auto date =
        std::chrono::year_month_day{std::chrono::sys_days{quorlane::local_date_of(clock.now_ms())} -
                                    std::chrono::days{days_back}};
    const auto window = quorlane::db::local_day_window(date);
    return reports::DayRange{quorlane::format_date(date), "", *window.lo, *window.hi};
  }

  fs::path dir;
  quorlane::platform::FakeKnownFolders folders;
  bool keep = false;
  FixedClock clock;
  Database db;
  std::int64_t rows = 0;
  std::int64_t first_day_ms = 0;

  // Days from the first day of history to today.
  int history_days() const {
    using std::chrono::sys_days;
    return static_cast<int>((sys_days{quorlane::local_date_of(clock.now_ms())} -
                             sys_days{quorlane::local_date_of(first_day_ms)})
                                .count());
  }
};

const History* history = nullptr;

// The window of the last `days` local days, today included.
std::pair<std::int64_t, std::int64_t> window(int days, int days_back = 0) {
  return {history->day(days_back + days - 1).start_ms, history->day(days_back).end_ms};
}

void dashboard(benchmark::State& state, int days, int days_back) {
  Database db = history->db;
  const auto [lo, hi] = window(days, days_back);
  for (auto _ : state) {
    auto summary = reports::build_dashboard_summary(db, lo, hi, std::nullopt);
    if (!summary) throw std::runtime_error(summary.error());
    benchmark::DoNotOptimize(summary->total_active_seconds);
  }
}

constexpr const char* kWindowAggregate =
    "SELECT app_name, category, SUM(duration_seconds), COUNT(*) FROM activity_intervals "
    "INDEXED BY idx_intervals_end "
    "WHERE end_time > ?1 AND start_time < ?2 GROUP BY app_name, category";
constexpr const char* kAllRowsAggregate =
    "SELECT COUNT(*), SUM(duration_seconds) FROM activity_intervals";

void plain_aggregate(benchmark::State& state, const char* sql, int days, int days_back) {
  Database db = history->db;
  const auto [lo, hi] = window(days, days_back);
  std::int64_t read = 0;
  for (auto _ : state) {
    auto conn = db.conn->lock();
    auto stmt = conn->prepare(sql);
    if (!stmt) throw std::runtime_error(stmt.error());
    if (days > 0) stmt->bind(1, lo).bind(2, hi);
    read = 0;
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      read += stmt->column_int64(days > 0 ? 3 : 0);
    }
  }
  state.counters["rows"] = static_cast<double>(read);
}

// The same rows as the window aggregate, found the way a past window should be: by start time,
// from the window's start less the longest stored span.
constexpr const char* kBoundedWindowAggregate =
    "SELECT app_name, category, SUM(duration_seconds), COUNT(*) FROM activity_intervals "
    "INDEXED BY idx_intervals_start "
    "WHERE end_time > ?1 AND start_time < ?2 AND start_time >= ?3 GROUP BY app_name, category";

void bounded_aggregate(benchmark::State& state, int days, int days_back) {
  Database db = history->db;
  const auto [lo, hi] = window(days, days_back);
  const auto span = quorlane::db::longest_row_span(*db.conn->lock()).value_or(0);
  std::int64_t read = 0;
  for (auto _ : state) {
    auto conn = db.conn->lock();
    auto stmt = conn->prepare(kBoundedWindowAggregate);
    if (!stmt) throw std::runtime_error(stmt.error());
    stmt->bind(1, lo).bind(2, hi).bind(3, lo - span);
    read = 0;
    for (auto more = stmt->step(); more && *more; more = stmt->step()) {
      read += stmt->column_int64(3);
    }
  }
  state.counters["rows"] = static_cast<double>(read);
}

void dashboard_first_day(benchmark::State& state) { dashboard(state, 1, history->history_days()); }

void periodic(benchmark::State& state, int length, int days_back) {
  Database db = history->db;
  std::vector<reports::DayRange> days;
  for (int back = days_back + length - 1; back >= days_back; --back) {
    days.push_back(history->day(back));
  }
  for (auto _ : state) {
    auto report =
        reports::build_periodic_report(db, days.front().start_ms, days.back().end_ms, days);
    if (!report) throw std::runtime_error(report.error());
    benchmark::DoNotOptimize(report->summary.total_active_seconds);
  }
}

void lifetime(benchmark::State& state) {
  Database db = history->db;
  for (auto _ : state) {
    auto overview = reports::build_lifetime_overview(db);
    if (!overview) throw std::runtime_error(overview.error());
    benchmark::DoNotOptimize(overview->total_active_seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  benchmark::Initialize(&argc, argv);
  std::cerr << "generating history...\n";
  const History generated;
  history = &generated;
  std::cerr << "rows: " << generated.rows << "\n";

  const auto ms = benchmark::kMillisecond;
  benchmark::RegisterBenchmark("Dashboard/day", dashboard, 1, 0)->Unit(ms);
  benchmark::RegisterBenchmark("PlainAggregate/day", plain_aggregate, kWindowAggregate, 1, 0)
      ->Unit(ms);
  benchmark::RegisterBenchmark("Dashboard/week", dashboard, 7, 0)->Unit(ms);
  benchmark::RegisterBenchmark("PlainAggregate/week", plain_aggregate, kWindowAggregate, 7, 0)
      ->Unit(ms);
  benchmark::RegisterBenchmark("Dashboard/month", dashboard, 30, 0)->Unit(ms);
  benchmark::RegisterBenchmark("PlainAggregate/month", plain_aggregate, kWindowAggregate, 30, 0)
      ->Unit(ms);
  // The same weekday a year back: the window's rows lie far from the end of the end-time index.
  benchmark::RegisterBenchmark("Dashboard/day-a-year-ago", dashboard, 1, 364)->Unit(ms);
  benchmark::RegisterBenchmark("PlainAggregate/day-a-year-ago", plain_aggregate, kWindowAggregate,
                               1, 364)
      ->Unit(ms);
  benchmark::RegisterBenchmark("PlainAggregate/day-a-year-ago-by-start", bounded_aggregate, 1, 364)
      ->Unit(ms);
  benchmark::RegisterBenchmark("Dashboard/first-day", dashboard_first_day)->Unit(ms);
  benchmark::RegisterBenchmark("PeriodicReport/month", periodic, 30, 0)->Unit(ms);
  // Past days without rows (the generator leaves some) must not be rebuilt on every call.
  benchmark::RegisterBenchmark("PeriodicReport/month-a-year-ago", periodic, 30, 335)->Unit(ms);
  benchmark::RegisterBenchmark("PeriodicReport/year", periodic, 365, 0)->Unit(ms);
  benchmark::RegisterBenchmark("PlainAggregate/year", plain_aggregate, kWindowAggregate, 365, 0)
      ->Unit(ms);
  benchmark::RegisterBenchmark("LifetimeOverview", lifetime)->Unit(ms);
  benchmark::RegisterBenchmark("PlainAggregate/all-rows", plain_aggregate, kAllRowsAggregate, 0, 0)
      ->Unit(ms);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
