#pragma once
// How the web view's processes run, chosen through the environment they inherit: set before GTK
// and WebKit start, and shared with the bench's floor window so that it stays the program's stack.
#include <glib.h>

namespace quorlane::shell::gtk {

// A value the user set is kept.
inline void choose_web_process_environment() {
  // The web and network processes that WebKit starts allocate with the C library rather than
  // WebKit's own allocator, whose scavenger wakes ten times a second to return memory: at rest,
  // the shown window's web process costs a quarter less. (This process made its choice when
  // WebKit's libraries loaded, and keeps it.)
  g_setenv("Malloc", "1", FALSE);
  // The page's heap is a few megabytes: one thread marks it in less time than it takes to wake
  // and park a helper for each core, at every collection, about three a minute at rest.
  g_setenv("JSC_numberOfGCMarkers", "1", FALSE);
}

}  // namespace quorlane::shell::gtk
