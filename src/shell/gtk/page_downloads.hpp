#pragma once
// Saves the page's downloads (its CSV, picture and backup files, handed over as blob: links) into
// the user's Downloads folder under the suggested name made safe, never replacing a file; every
// other download is cancelled. What went wrong is written to standard error.
// Thread: the GTK main thread.
#include <webkit2/webkit2.h>

namespace quorlane::shell::gtk {

// Handles every download started in `context` from now on.
void save_page_downloads(WebKitWebContext* context);

}  // namespace quorlane::shell::gtk
