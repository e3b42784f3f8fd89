// How fast the tracker-event consumer turns samples into stored intervals, beside the rate of
// plain inserts of the same rows in one transaction on the same kind of file. Every sample here
// switches application, so each one closes and stores an interval.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/app_handle_cell.hpp"
#include "common/clock.hpp"
#include "db/recording/tracker_event_consumer.hpp"
#include "db/schema/open_database.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "tracker/parser/classifier.hpp"

namespace {

using namespace quorlane;

constexpr int kSamples = 100'000;
constexpr std::int64_t kSpacingMs = 2000;

struct Window {
  const char* process;
  const char* title;
};
constexpr std::array<Window, 4> kWindows{{
    {"code", "main.cpp - project - Visual Studio Code"},
    {"chrome", "Pull requests - GitHub - Google Chrome"},
    {"slack", "general - Slack"},
    {"chrome", "Inbox - Gmail - Google Chrome"},
}};

// A fresh data folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorlane-bench-XXXXXX");
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<tracker::TrackerEvent> make_samples() {
  std::vector<tracker::TrackerEvent> samples;
  samples.reserve(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const Window& w = kWindows[i % kWindows.size()];
    samples.emplace_back(tracker::Sample{w.process, w.title, "normal", i * kSpacingMs, 1});
  }
  return samples;
}

// Runs `body` once per iteration on a fresh database file; opening and closing it are not timed.
template <typename Body>
void time_on_fresh_databases(benchmark::State& state, Body body) {
  FixedClock clock;
  std::optional<ScratchFolder> folder;
  std::optional<db::Database> db;
  for (auto _ : state) {
    state.PauseTiming();
    db.reset();
    folder.emplace();
    auto opened = db::open_database(platform::FakeKnownFolders(folder->path()), clock);
    if (!opened) {
      state.SkipWithError(opened.error().c_str());
      return;
    }
    db = std::move(*opened);
    state.ResumeTiming();
    body(*db);
  }
  db.reset();
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(kSamples) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_ConsumerSamples(benchmark::State& state) {
  const auto samples = make_samples();
  AppHandleCell no_page;
  time_on_fresh_databases(state, [&](db::Database& db) {
    for (const auto& sample : samples) db::handle_tracker_event(db, sample, no_page);
  });
}

constexpr std::string_view kPlainInsert =
    "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, os_platform, "
    "device_name, process_name, app_name, window_title, site_domain, category, window_state, "
    "monitor_count, end_reason, is_idle, sync_status) "
    "VALUES (?1, ?2, ?3, 'linux', 'bench', ?4, ?5, ?6, ?7, ?8, 'normal', 1, 'app_switch', 0, 0)";

// The rows the consumer stores for the samples above (each sample closes the previous one).
void BM_PlainInsertsInOneTransaction(benchmark::State& state) {
  std::vector<tracker::parser::Classification> classes;
  classes.reserve(kWindows.size());
  for (const Window& w : kWindows) {
    classes.push_back(tracker::parser::classify_activity(w.process, w.title));
  }
  time_on_fresh_databases(state, [&](db::Database& db) {
    auto conn = db.conn->lock();
    (void)conn->exec_batch("BEGIN");
    auto insert = conn->prepare(kPlainInsert);
    for (int i = 0; i + 1 < kSamples; ++i) {
      const std::size_t k = i % kWindows.size();
      insert->bind(1, i * kSpacingMs).bind(2, (i + 1) * kSpacingMs).bind(3, std::int64_t{2});
      insert->bind(4, kWindows[k].process).bind(5, classes[k].app_name);
      insert->bind(6, kWindows[k].title).bind(7, classes[k].site_domain);
      insert->bind(8, classes[k].category);
      (void)insert->run();
      insert->reset();
    }
    (void)conn->exec_batch("COMMIT");
  });
}

BENCHMARK(BM_ConsumerSamples)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PlainInsertsInOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
