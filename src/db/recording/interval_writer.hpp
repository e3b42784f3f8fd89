#pragma once
// The interval writer: every interval the tracker produces reaches `activity_intervals` here.
// A finished interval is stored or merged into the last row when both are the same activity a few
// seconds apart; the open interval is closed with an end time and reason; and a checkpoint pass
// writes the open interval's progress so that a crash loses at most about a minute. Every write
// sets `sync_status` to 0 so that enterprise mode uploads the row again.
// Locks, outermost first: `event_lock`, `paused`, `idle_start`, `current_interval`, `checkpoint`,
// `conn`; each function below says which it takes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/guarded.hpp"
#include "db/database.hpp"
#include "db/intervals/activity_interval.hpp"
#include "db/recording/write_failure_log.hpp"
#include "db/sqlite/connection.hpp"

namespace quorlane::db {

// How often the checkpoint thread writes the open interval's progress.
inline constexpr std::int64_t kCheckpointPeriodSeconds = 60;

// True when both sites are absent, or both present and equal ignoring ASCII letter case: the
// rule by which two browser intervals are on the same site.
[[nodiscard]] bool same_site_domain(const std::optional<std::string>& a,
                                    const std::optional<std::string>& b);

// The user's pause flag. Takes and releases `paused`.
[[nodiscard]] bool is_paused(Database& db);

// Stores `interval` (its `id` ignored): merged into the last row when that row starts no more
// than 5 s away from the record's start, comes from the same device (or an unknown one), has the
// same app name and idle flag and, for browsers, the same site ignoring ASCII case; else inserted.
// Returns the id of the row that now holds the record, or none when nothing was written (a failed
// insert, or a failed merge: seconds a merge could not add are never reported as stored). When
// `failures` is given, a failed write is reported to it and a successful one ends an outage.
// Takes `conn`. REQUIRES: `conn` not held by the caller.
[[nodiscard]] std::optional<std::int64_t> insert_or_merge_interval(
    Guarded<Connection>& conn, const ActivityInterval& interval,
    WriteFailureLog* failures = nullptr);

// When a close happened, on both clocks.
struct CloseTime {
  std::int64_t wall_ms = 0;
  std::int64_t monotonic_ms = 0;
};

// Closes the open interval, if any, at `at.wall_ms` (never before its start); `reason`, when
// given, becomes its end reason. A checkpointed interval's row holds the interval's whole seconds
// up to that time: when the close happened before the checkpoint that last wrote the row (by the
// monotonic clock), the row ends at the close time even though the checkpoint wrote a later end;
// otherwise the row's end never moves back and its seconds never shrink, so that a wall clock set
// back does not erase recorded time. One never checkpointed (or whose row update failed or found
// no row) is stored with all its seconds when it lasted at least one second. Afterwards nothing is
// open and nothing is checkpointed. Failed writes here and in `checkpoint_pass` go to
// `db.write_failures`.
// Takes `current_interval` with `checkpoint`, then `conn`.
// REQUIRES: `event_lock` held; no other cell of `db` held.
void finalize_current_interval(Database& db, CloseTime at, std::optional<std::string_view> reason);

// Ends the open interval at its own start (`at_start`), as though it never began: a row holding
// nothing but its seconds is removed rather than left at zero length; a row it joined ends as
// `finalize_current_interval` ends it there. Afterwards nothing is open and nothing is
// checkpointed.
// Takes `current_interval` with `checkpoint`, then `conn`.
// REQUIRES: `event_lock` held; no other cell of `db` held.
void undo_current_interval(Database& db, CloseTime at_start);

// The same, at the wall time `now_ms`, which lies as far before the clock's present on the
// monotonic clock as it does on the wall clock.
void finalize_current_interval(Database& db, std::int64_t now_ms,
                               std::optional<std::string_view> reason);

// One checkpoint pass at the clock's time: first notices a step of the wall clock (see
// db/recording/clock_steps.hpp); then, unless paused, writes the whole seconds of the open
// interval not yet counted in its row (storing it first when it has no row yet and lasted 1 s).
// Failures leave the state so that the next pass or the close tries again.
// Takes `event_lock` for the whole pass. REQUIRES: no lock of `db` held.
void checkpoint_pass(Database& db);

// The checkpoint's write at `now`: the whole seconds of the open interval up to `now.wall_ms` not
// yet counted in its row (storing it first when it has no row yet and lasted 1 s).
// Takes `current_interval` with `checkpoint`, then `conn`, then `checkpoint`.
// REQUIRES: `event_lock` held; no other cell of `db` held.
void write_progress(Database& db, const ClockReadings& now);

// Body of the checkpoint thread: a pass every 60 s, forever.
[[noreturn]] void checkpoint_loop(Database db);

}  // namespace quorlane::db
