#pragma once
// The single receiver of the tracker channel. It decides where one stored interval ends and the
// next begins: it keeps the open interval while the user stays in one application (and, in a
// browser, on one site), closes it on a switch, when idleness starts or the session is locked or
// suspended, and stores a finished idle period of 1 s to under 20 min as an idle interval, ended
// by the idle poll or by the sample of the window the user comes back to (but never a period that
// a lock or suspend interrupted). No idle period starts before the store was opened, nor before
// the open interval began, so stored rows never overlap. Before each event it notices a step of
// the wall clock and moves the event's time onto the wall clock as it now stands, by the clock
// the event names (see db/recording/clock_steps.hpp). After every event it tells the page to
// refresh with "activity-updated". Thread: the consumer thread (tests call `handle_tracker_event`
// directly). Locks: `event_lock` for each event, with the writer's locks inside it (see
// interval_writer.hpp).
#include <memory>

#include "common/app_handle_cell.hpp"
#include "db/database.hpp"
#include "tracker/tracker_channel.hpp"
#include "tracker/tracker_event.hpp"

namespace quorlane::db {

// The event the page refreshes on.
inline constexpr std::string_view kActivityUpdatedEvent = "activity-updated";

// Handles one event under `event_lock`, then emits "activity-updated" through `app_handle` when
// it is filled. Writer failures are dropped there; nothing is reported.
// REQUIRES: no lock of `db` held.
void handle_tracker_event(Database& db, const tracker::TrackerEvent& event,
                          const AppHandleCell& app_handle);

// Body of the consumer thread: receives and handles events in order, forever (the channel stays
// open for the life of the process).
[[noreturn]] void run_tracker_event_consumer(
    const std::shared_ptr<tracker::TrackerChannel>& channel, Database db,
    const std::shared_ptr<const AppHandleCell>& app_handle);

}  // namespace quorlane::db
