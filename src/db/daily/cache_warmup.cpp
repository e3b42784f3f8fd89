#include "db/daily/cache_warmup.hpp"

#include <algorithm>
#include <chrono>
#include <span>
#include <thread>
#include <vector>

#include "db/daily/daily_cache.hpp"
#include "db/daily/midnight_rows_fix.hpp"
#include "db/daily/missing_days.hpp"
#include "db/intervals/row_span.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

// The window and the first page requests come first.
constexpr auto kStartDelay = std::chrono::seconds(2);
// Long enough for waiting writers and commands to take the lock between two steps.
constexpr auto kStepPause = std::chrono::milliseconds(10);

}  // namespace

Result<void> learn_longest_row_span(Guarded<Connection>& conn, const WarmupPace& pace) {
  RowSpanWalk walk;
  for (;;) {
    Result<bool> more = walk.step(*conn.lock(), pace.rows_per_step);
    if (!more) return fail(more.error());
    if (!*more) return {};
    pace.pause();
  }
}

Result<void> fill_missing_days_in_steps(Guarded<Connection>& conn, const Clock& clock,
                                        const WarmupPace& pace) {
  auto lister = MissingDayLister::start(*conn.lock(), clock);
  if (!lister) return fail(lister.error());
  std::vector<MissingDay> days;
  for (bool more = true; more;) {
    pace.pause();
    auto listed =
        lister->next(*conn.lock(), std::max<std::size_t>(pace.days_listed_per_step, 1), days);
    if (!listed) return fail(listed.error());
    more = *listed;
  }
  const std::size_t per_step = std::max<std::size_t>(pace.days_per_step, 1);
  for (std::size_t first = 0; first < days.size(); first += per_step) {
    pace.pause();
    const std::span step(days.begin() + static_cast<std::ptrdiff_t>(first),
                         std::min(per_step, days.size() - first));
    auto locked = conn.lock();
    std::vector<const MissingDay*> due;
    for (const MissingDay& day : step) {
      if (is_still_missing(*locked, day)) due.push_back(&day);
    }
    if (due.empty()) continue;
    const auto span = known_longest_row_span(*locked);
    (void)run_in_transaction(*locked, [&]() -> Result<void> {
      for (const MissingDay* day : due) build_missing_day(*locked, *day, span);
      return {};
    });
  }
  return {};
}

void warm_caches(Database& db, const WarmupPace& pace) {
  (void)learn_longest_row_span(*db.conn, pace);
  pace.pause();
  (void)clear_days_of_midnight_rows(*db.conn, pace.rows_per_step, pace.pause);
  pace.pause();
  (void)fill_missing_days_in_steps(*db.conn, *db.clock, pace);
}

void run_cache_warmup(Database db) {
  std::this_thread::sleep_for(kStartDelay);
  WarmupPace pace;
  pace.pause = [] { std::this_thread::sleep_for(kStepPause); };
  warm_caches(db, pace);
}

}  // namespace quorlane::db
