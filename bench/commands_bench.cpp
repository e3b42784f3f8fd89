// The command layer's cost: `get_current_status` and a one-day `get_dashboard_summary` sent
// through the command handler (argument reading, the body, JSON answer, framing in the shell),
// beside the same work without the layer in the same run: reading the status cells alone, and
// the report call alone (with and without writing its JSON).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "commands/app_state.hpp"
#include "commands/command_table.hpp"
#include "commands/task_runtime.hpp"
#include "common/json_writer.hpp"
#include "db/recording/interval_writer.hpp"
#include "db/schema/open_database.hpp"
#include "platform/fakes/fake_autostart.hpp"
#include "platform/fakes/fake_desktop.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "reports/dashboard.hpp"
#include "shell/fakes/fake_shell.hpp"
#include "support/generated_history.hpp"

namespace {

using namespace quorlane;
namespace fs = std::filesystem;

// The history spans this many days, and the day measured below is the last of them.
constexpr int kHistoryDays = 90;
constexpr std::int64_t kDayMs = 86'400'000;

// A store with generated history, wired to a command table over a fake shell; built once.
struct World {
  // The folder name carries the process id, so two runs at once do not share a store.
  World()
      : dir(fs::temp_directory_path() / ("quorlane-bench-commands-" + std::to_string(::getpid()))),
        folders(dir) {
    bench::HistoryOptions options;
    options.days = kHistoryDays;
    // Start of the last generated day: first_day_ms plus 89 times 86,400,000 ms.
    day_start = options.first_day_ms + std::int64_t{kHistoryDays - 1} * kDayMs;
    // The clock is set to midday of that day before the database opens, because open_database is
    // given this clock.
    clock.set(day_start + kDayMs / 2);
    auto opened = db::open_database(folders, clock);
    // An open failure throws out of the constructor, and so out of the first benchmark that calls
    // world().
    if (!opened) throw std::runtime_error(opened.error());
    bench::write_generated_history(*opened->conn->lock(), options);
    // The platform holds pointers to the members of this World, so they are valid only while it
    // lives.
    platform.clock = &clock;
    platform.desktop = &desktop;
    platform.folders = &folders;
    platform.autostart = &autostart;
    state = std::make_shared<commands::AppState>(commands::AppState{*opened, {}});
    shell.manage(state);
    // The handler captures this. It stays valid because world() builds the World once and never
    // moves it.
    shell.set_command_handler([this](shell::CommandRequest& request) {
      return commands::invoke_handler(request,
                                      commands::CommandEnv{&platform, &tasks, nullptr, {}});
    });
    // Arguments for one day. endMs is inclusive, so the last millisecond is day_start +
    // 86,399,999.
    day_args = json::Value::object();
    day_args["startMs"] = day_start;
    day_args["endMs"] = day_start + kDayMs - 1;
    day_args["deviceName"] = "all";
  }
  ~World() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // One call through the shell and the command handler; answers the answer's length.
  std::size_t call(const char* command, const json::Value& args) {
    // The call is only queued until drain runs it. answer_of(id) is then dereferenced on the
    // expectation that an answer exists.
    const auto id = shell.call(command, args);
    shell.drain();
    return shell.answer_of(id)->body.size();
  }

  fs::path dir;
  platform::FakeKnownFolders folders;
  FixedClock clock;
  platform::FakeDesktop desktop;
  platform::FakeAutostart autostart;
  platform::Platform platform;
  commands::TaskRuntime tasks;
  shell::FakeShell shell;
  std::shared_ptr<commands::AppState> state;
  std::int64_t day_start = 0;
  json::Value day_args;
};

// Built on the first call and shared by every benchmark for the rest of the run.
World& world() {
  static World& w = *new World;
  return w;
}

void BM_CurrentStatusThroughHandler(benchmark::State& st) {
  World& w = world();
  // Built once, outside the loop, so its cost is not timed.
  const json::Value empty = json::Value::object();
  for (auto _ : st) benchmark::DoNotOptimize(w.call("get_current_status", empty));
}

// Reads the cells that the status answer is built from, without argument reading, JSON or shell
// framing.
void BM_CurrentStatusCellsAlone(benchmark::State& st) {
  World& w = world();
  db::Database& db = w.state->db;
  for (auto _ : st) {
    benchmark::DoNotOptimize(w.desktop.input_idle_ms());
    benchmark::DoNotOptimize(db::is_paused(db));
    benchmark::DoNotOptimize(db.idle_start->lock()->has_value());
    // The lock guard lives to the end of the loop body, so the clock is read while the current
    // interval is locked.
    auto current = db.current_interval->lock();
    benchmark::DoNotOptimize(db.clock->now_ms());
    benchmark::DoNotOptimize(current->has_value());
  }
}

void BM_DashboardDayThroughHandler(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) benchmark::DoNotOptimize(w.call("get_dashboard_summary", w.day_args));
}

// Same range as day_args. std::nullopt is passed where the handler is given deviceName "all".
void BM_DashboardDayReportAlone(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    auto summary = reports::build_dashboard_summary(w.state->db, w.day_start,
                                                    w.day_start + kDayMs - 1, std::nullopt);
    benchmark::DoNotOptimize(summary);
  }
}

void BM_DashboardDayReportAndJson(benchmark::State& st) {
  World& w = world();
  for (auto _ : st) {
    auto summary = reports::build_dashboard_summary(w.state->db, w.day_start,
                                                    w.day_start + kDayMs - 1, std::nullopt);
    // A fresh string each iteration, so its allocations count in the time.
    std::string out;
    json::Writer writer(out);
    reports::serialize_dashboard_summary(writer, *summary);
    benchmark::DoNotOptimize(out);
  }
}

// Fixed iteration counts make every run do the same amount of work. The slower dashboard calls run
// a tenth as many times.
BENCHMARK(BM_CurrentStatusThroughHandler)->Iterations(10'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurrentStatusCellsAlone)->Iterations(10'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DashboardDayThroughHandler)->Iterations(1'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DashboardDayReportAlone)->Iterations(1'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DashboardDayReportAndJson)->Iterations(1'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
