// Fills the database under a data folder with a working day of generated activity that ends now
// (editor, terminal, browsers with sites, chat, short idle periods: about 1,200 rows over the
// last nine hours or so, and a lighter day before it), so that the program opened on that folder
// shows a realistic dashboard for today. Rows that would end after now are left out.
// Usage: fill_day <data folder>    (the folder the program takes as $XDG_DATA_HOME)
#include <cstdio>
#include <exception>
#include <filesystem>

#include "common/clock.hpp"
#include "db/schema/open_database.hpp"
#include "platform/fakes/fake_known_folders.hpp"
#include "support/generated_history.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fill_day <data folder>\n");
    return 2;
  }
  constexpr std::int64_t kHourMs = 3'600'000;
  const std::int64_t now = quorlane::SystemClock::instance().now_ms();
  quorlane::FixedClock clock(now);
  const quorlane::platform::FakeKnownFolders folders{std::filesystem::path(argv[1])};
  try {
    auto opened = quorlane::db::open_database(folders, clock);
    if (!opened) throw std::runtime_error(opened.error());
    auto conn = opened->conn->lock();
    // The generator's second day is a working day starting 8 to 10 hours after its midnight;
    // placed so that it starts 7 to 9 hours before now.
    quorlane::bench::HistoryOptions options;
    options.days = 2;
    options.first_day_ms = now - 24 * kHourMs - 17 * kHourMs;
    options.device_name = "bench-pc";
    quorlane::bench::write_generated_history(*conn, options);
    auto trim = conn->prepare("DELETE FROM activity_intervals WHERE end_time > ?1");
    if (!trim) throw std::runtime_error(trim.error());
    trim->bind(1, now);
    if (auto done = trim->run(); !done) throw std::runtime_error(done.error());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fill_day: %s\n", error.what());
    return 1;
  }
  return 0;
}
