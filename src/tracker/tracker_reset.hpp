#pragma once
// The tracker reset, run after all data was cleared: the window in front is sampled again even
// though it did not change, so that the store opens a fresh interval for it.
// Thread: the command thread that cleared the data. Locks: as the sample handler.
#include "tracker/tracker_context.hpp"

namespace quorlane::tracker {

// Forgets the last sample, then samples the window in front.
// REQUIRES: `last_sample()` not held by the caller.
void reset_tracker_state(const TrackerContext& context);

}  // namespace quorlane::tracker
