// Cost of classifying one sample, beside the cost of only lower-casing the same window titles (the
// least any title rule must do), both measured in this run over one fixed mix of real-looking
// samples: browser tabs, editors, terminals and programs the table does not know.
#include <benchmark/benchmark.h>

#include <iomanip>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.hpp"
#include "tracker/parser/classifier.hpp"

namespace {

using quorlane::tracker::parser::classify_activity;

// Pairs of process name and window title, read in order by both benchmarks below. The mix has
// non-ASCII titles, process names with and without ".exe" or a directory path, and a final empty
// pair, so the average also covers empty input.
const std::vector<std::pair<std::string_view, std::string_view>> kSamples{
    // Browser tabs
    {"chrome.exe", "GitHub - quorlane/quorlane: Activity monitor - Google Chrome"},
    {"chrome.exe", "(3) YouTube - Google Chrome"},
    {"msedge.exe", "Inbox (12) - someone@example.com - Gmail - Microsoft\u200b Edge"},
    {"firefox",
     "Stack Overflow - Where Developers Learn, Share, & Build Careers — Mozilla Firefox"},
    {"firefox", "Thế Giới Di Động - Điện thoại, Laptop chính hãng - Mozilla Firefox"},
    {"chrome", "VnExpress - Báo tiếng Việt nhiều người xem nhất - Google Chrome"},
    {"brave", "How to write a parser in C++ - Medium - Brave"},
    {"chrome", "std::basic_string_view - cppreference.com - Google Chrome"},
    {"chrome", "New Tab - Google Chrome"},
    {"coccoc", "Tin tức 24h - Cốc Cốc"},
    {"chrome", "Quarterly plan - Google Sheets - Google Chrome (Incognito)"},
    {"vivaldi", "Hacker News – Vivaldi"},
    {"chrome", "Rust Programming Language - Google Chrome"},
    {"firefox", "Steam Community :: Guide — Mozilla Firefox"},
    {"unknown.exe", "Daily standup - Google Meet - Google Chrome"},
    {"chrome", "invoice-2024.pdf - Google Chrome"},
    // Editors
    {"code", "classifier.cpp - quorlane - Visual Studio Code"},
    {"gedit", "notes.txt (~/Documents) - gedit"},
    {"idea64.exe", "quorlane – SiteRules.java"},
    {"nvim", "nvim"},
    // Terminals
    {"gnome-terminal-server", "user@host: ~/src/quorlane"},
    {"WindowsTerminal.exe", "Windows PowerShell"},
    {"kitty", "make test"},
    // Programs the table does not know
    {"/opt/app/MyTool", "Untitled - MyTool"},
    {"foobarizer", "Project Alpha — Foobarizer"},
    {"anki", "Decks - Anki"},
    {"krita", "Illustration.kra - Krita"},
    {"obsidian-helper", "ChatGPT notes"},
    {"", ""},
};

// Takes one sample per iteration in table order. The reported time per call is therefore an
// average over the whole mix, not the cost of any single title.
void BM_ClassifyActivity(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [process, title] = kSamples[i];
    // DoNotOptimize keeps the result alive, so the compiler cannot drop a call whose value is
    // otherwise unused.
    benchmark::DoNotOptimize(classify_activity(process, title));
    // Wraps with a comparison rather than a modulo. With 29 samples, i goes 27, 28, then back to
    // 0.
    i = (i + 1 == kSamples.size()) ? 0 : i + 1;
  }
}
BENCHMARK(BM_ClassifyActivity);

// Walks the same titles in the same order but ignores the process names and only lower-cases. Its
// time is the floor that BM_ClassifyActivity is compared against.
void BM_LowerCaseTitleOnly(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorlane::text::to_lower(kSamples[i].second));
    i = (i + 1 == kSamples.size()) ? 0 : i + 1;
  }
}
BENCHMARK(BM_LowerCaseTitleOnly);

// Prints as usual and keeps each benchmark's time per call for the closing comparison.
class ComparingReporter : public benchmark::ConsoleReporter {
 public:
  // Hands the runs to the console reporter first, so the normal output is unchanged. It then
  // records the adjusted real time by benchmark name. Runs that reported an error are left out,
  // and a later run with the same name overwrites the earlier figure.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!run.error_occurred) ns_per_call_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  // Prints nothing unless both benchmarks were recorded, for example when a filter skipped one of
  // them. With 120 ns and 40 ns it prints the times with no decimals and "ratio 3.0x".
  void print_comparison() const {
    const auto classify = ns_per_call_.find("BM_ClassifyActivity");
    const auto lower = ns_per_call_.find("BM_LowerCaseTitleOnly");
    if (classify == ns_per_call_.end() || lower == ns_per_call_.end()) return;
    GetOutputStream() << std::fixed << std::setprecision(0)
                      << "classify_activity: " << classify->second
                      << " ns per call; lower-casing the title alone: " << lower->second
                      << " ns; ratio " << std::setprecision(1) << classify->second / lower->second
                      << "x\n";
  }

 private:
  // The unit is the run's time unit, which is nanoseconds here because neither benchmark sets one.
  std::map<std::string, double> ns_per_call_;
};

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the comparing reporter is used.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Stops with status 1 before running anything if a flag was not recognized.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ComparingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Called only after every benchmark has run, so both entries can be present.
  reporter.print_comparison();
  benchmark::Shutdown();
  return 0;
}
