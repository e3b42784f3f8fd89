// How fast the tracker-event consumer turns samples into stored intervals, beside the rate of
// plain inserts of the same rows in one transaction on the same kind of file. Every sample here
// switches application, so each one closes and stores an interval.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/app_handle_cell.hpp"
#include "common/clock.hpp"
#include "db/open_database.hpp"
#include "db/tracker_event_consumer.hpp"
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

db::Database open_fresh(const ScratchFolder& folder, const Clock& clock) {
  auto db = db::open_database(platform::FakeKnownFolders(folder.path()), clock);
  if (!db) throw std::runtime_error(db.error());
  return std::move(*db);
}

void BM_ConsumerSamples(benchmark::State& state) {
  const auto samples = make_samples();
  FixedClock clock;
  AppHandleCell no_page;
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder folder;
    db::Database db = open_fresh(folder, clock);
    state.ResumeTiming();
    for (const auto& sample : samples) db::handle_tracker_event(db, sample, no_page);
  }
  state.counters["events_per_s"] =
      benchmark::Counter(double(kSamples) * state.iterations(), benchmark::Counter::kIsRate);
}

constexpr std::string_view kPlainInsert =
    "INSERT INTO activity_intervals (start_time, end_time, duration_seconds, os_platform, "
    "device_name, process_name, app_name, window_title, site_domain, category, window_state, "
    "monitor_count, end_reason, is_idle, sync_status) "
    "VALUES (?1, ?2, ?3, 'linux', 'bench', ?4, ?5, ?6, ?7, ?8, 'normal', 1, 'app_switch', 0, 0)";

void BM_PlainInsertsInOneTransaction(benchmark::State& state) {
  std::vector<tracker::parser::Classification> classes;
  for (const Window& w : kWindows)
    classes.push_back(tracker::parser::classify_activity(w.process, w.title));
  FixedClock clock;
  for (auto _ : state) {
    state.PauseTiming();
    ScratchFolder folder;
    db::Database db = open_fresh(folder, clock);
    state.ResumeTiming();
    auto conn = db.conn->lock();
    (void)conn->exec_batch("BEGIN");
    auto insert = conn->prepare(kPlainInsert);
    for (int i = 0; i + 1 < kSamples; ++i) {
      const std::size_t k = i % kWindows.size();
      insert->bind(1, i * kSpacingMs).bind(2, (i + 1) * kSpacingMs).bind(3, std::int64_t{2});
      insert->bind(4, kWindows[k].process).bind(5, classes[k].app_name);
      insert->bind(6, kWindows[k].title)
          .bind(7, classes[k].site_domain)
          .bind(8, classes[k].category);
      (void)insert->run();
      insert->reset();
    }
    (void)conn->exec_batch("COMMIT");
  }
  state.counters["events_per_s"] =
      benchmark::Counter(double(kSamples) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ConsumerSamples)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainInsertsInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
