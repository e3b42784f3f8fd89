#include "tracker/tracker_reset.hpp"

#include "tracker/sample_handler.hpp"
#include "tracker/tracker_state.hpp"

namespace quorlane::tracker {

void reset_tracker_state(const TrackerContext& context) {
  clear_last_sample();
  sample_window(context, context.desktop->foreground());
}

}  // namespace quorlane::tracker
