// Fills the database under a data folder with about ROWS rows of generated activity over the
// three years that end now (the last day started 7 to 9 hours ago, rows that would end after now
// left out), written straight through the program's own schema, indexes and triggers, then left
// as the program's runs leave it: every past day cached and the longest row span marked.
// Prints the rows written and the seconds each step took.
// Usage: fill_history <data folder> <rows>    (the folder the program takes as $XDG_DATA_HOME)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "common/clock.hpp"
#include "db/daily/cache_warmup.hpp"
#include "db/daily/cached_day_triggers.hpp"
#include "db/intervals/row_span.hpp"
#include "db/intervals/written_days.hpp"
#include "db/schema/open_database.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "support/generated_history.hpp"

namespace {

constexpr std::int64_t kHourMs = 3'600'000;
constexpr int kDays = 3 * 365;
constexpr double kRowsAtDefault = 1'007'000;  // what the generator's defaults write over kDays

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

quorlane::db::Database open(const quorlane::platform::FakeKnownFolders& folders,
                            const quorlane::Clock& clock) {
  auto opened = quorlane::db::open_database(folders, clock);
  if (!opened) throw std::runtime_error(opened.error());
  return std::move(*opened);
}

// More rows a day are shorter ones, so that a day still ends before the next begins.
quorlane::bench::HistoryOptions options_for(std::int64_t rows, std::int64_t now) {
  quorlane::bench::HistoryOptions options;
  const double scale = static_cast<double>(rows) / kRowsAtDefault;
  options.days = kDays;
  options.mean_rows_per_working_day *= scale;
  if (scale > 1) options.mean_row_seconds /= scale;
  // The generator's days start 8 to 10 hours after their midnight.
  options.first_day_ms = now - std::int64_t{kDays - 1} * 24 * kHourMs - 17 * kHourMs;
  return options;
}

void fill(const std::filesystem::path& data, std::int64_t rows) {
  const std::int64_t now = quorlane::SystemClock::instance().now_ms();
  quorlane::FixedClock clock(now);
  const quorlane::platform::FakeKnownFolders folders{data};
  auto start = std::chrono::steady_clock::now();
  std::int64_t written = 0;
  {
    auto db = open(folders, clock);
    auto conn = db.conn->lock();
    // The rows, their indexes and each insert's statement journal (its triggers write) stay in
    // memory until the commit instead of going through files; none of this outlives the
    // connection. A new temp store drops the connection's temporary triggers: they are put back
    // before the first row.
    if (auto set = conn->exec_batch(
            "PRAGMA cache_size = -4000000; PRAGMA synchronous = OFF; PRAGMA temp_store = MEMORY");
        !set)
      throw std::runtime_error(set.error());
    if (auto spans = quorlane::db::track_row_spans(*conn); !spans) {
      throw std::runtime_error(spans.error());
    }
    if (auto days = quorlane::db::track_cached_day_changes(*conn); !days) {
      throw std::runtime_error(days.error());
    }
    if (auto own = quorlane::db::leave_no_own_notes(*conn); !own) {
      throw std::runtime_error(own.error());
    }
    written = quorlane::bench::write_generated_history(*conn, options_for(rows, now));
    auto trim = conn->prepare("DELETE FROM activity_intervals WHERE end_time > ?1");
    if (!trim) throw std::runtime_error(trim.error());
    trim->bind(1, now);
    if (auto done = trim->run(); !done) throw std::runtime_error(done.error());
  }
  std::printf("rows written: %lld in %.1f s\n", static_cast<long long>(written),
              seconds_since(start));
  start = std::chrono::steady_clock::now();
  auto db = open(folders, clock);
  quorlane::db::warm_caches(db, quorlane::db::WarmupPace{});
  quorlane::db::mark_row_spans(*db.conn->lock());
  std::printf("caches warmed and row spans marked in %.1f s\n", seconds_since(start));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fill_history <data folder> <rows>\n");
    return 2;
  }
  try {
    fill(argv[1], std::strtoll(argv[2], nullptr, 10));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fill_history: %s\n", error.what());
    return 1;
  }
  return 0;
}
