/*
 * Runs the background warm-up. It first retries a catch-up with other programs' notes without
 * waiting on SQLite's lock. Then it learns the row span, clears the cached days of rows crossing
 * midnight, lists the missing days and builds them, each in steps that take the guarded connection
 * lock, do a bounded amount of work and release it before `pace.pause`. `WarmupPace` bounds a step
 * by counts, `StepClock` by time. Most errors are dropped, leaving the work to later requests.
 */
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
#include "db/intervals/written_days.hpp"
#include "db/sqlite/run_statement.hpp"

namespace quorlane::db {
namespace {

// The window and the first page requests come first.
constexpr auto kStartDelay = std::chrono::seconds(2);
// Long enough for waiting writers and commands to take the lock between two steps.
constexpr auto kStepPause = std::chrono::milliseconds(10);
// How soon a catch-up that found another program's write lock tries again.
constexpr auto kCatchUpRetry = std::chrono::milliseconds(100);

// Tells whether a step that began at its making may take on more work.
class StepClock {
 public:
  // Made after the lock is taken, so each step is timed from then; `duration::max()` stands for no
  // time limit.
  explicit StepClock(const WarmupPace& pace) : step_time_(pace.step_time) {}
  [[nodiscard]] bool goes_on() const {
    return step_time_ == std::chrono::steady_clock::duration::max() ||
           std::chrono::steady_clock::now() - began_ < step_time_;
  }

 private:
  std::chrono::steady_clock::duration step_time_;
  std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};

}  // namespace

Result<void> learn_longest_row_span(Guarded<Connection>& conn, const WarmupPace& pace) {
  RowSpanWalk walk;
  for (;;) {
    // The lock lives only for this full expression, so it is released before the pause.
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
  // At least one, so that a zero setting still lists a day per step.
  const std::size_t listed_per_step = std::max<std::size_t>(pace.days_listed_per_step, 1);
  for (bool more = true; more;) {
    pace.pause();
    auto locked = conn.lock();
    const StepClock step(pace);
    std::size_t looked_at = 0;
    // A do-while lists at least one day per hold of the lock, even when the step's time is already
    // up.
    do {
      auto listed = lister->next(*locked, 1, days);
      if (!listed) return fail(listed.error());
      more = *listed;
    } while (more && ++looked_at < listed_per_step && step.goes_on());
  }
  // At least one, so that `next` always grows: 5 days with 2 per step are built in steps of 2, 2
  // and 1.
  const std::size_t per_step = std::max<std::size_t>(pace.days_per_step, 1);
  for (std::size_t next = 0; next < days.size();) {
    pace.pause();
    auto locked = conn.lock();
    const StepClock step(pace);
    const auto span = known_longest_row_span(*locked);
    (void)run_in_transaction(*locked, [&]() -> Result<void> {
      const std::size_t end = std::min(days.size(), next + per_step);
      do {
        const MissingDay& day = days[next++];
        // The lock was released since the listing, so the day is checked again before building.
        if (is_still_missing(*locked, day)) build_missing_day(*locked, day, span);
      } while (next < end && step.goes_on());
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

void catch_up_when_lock_free(Guarded<Connection>& conn, std::chrono::milliseconds retry) {
  for (;;) {
    {
      auto locked = conn.lock();
      // Each try takes and releases the lock inside this block, so the sleep below happens with
      // the lock free.
      if (!behind_written_days(*locked)) return;
      // Waiting for the lock here would hold up every writer of the program.
      const NoBusyWait no_wait(*locked);
      if (catch_up_with_written_days(*locked)) return;
      (void)follow_new_notes(*locked);
    }
    std::this_thread::sleep_for(retry);
  }
}

void run_cache_warmup(Database db) {
  // The catch-up comes before the start delay and the warm-up, which then read the caught-up days.
  catch_up_when_lock_free(*db.conn, kCatchUpRetry);
  std::this_thread::sleep_for(kStartDelay);
  WarmupPace pace;
  pace.pause = [] { std::this_thread::sleep_for(kStepPause); };
  warm_caches(db, pace);
}

}  // namespace quorlane::db
