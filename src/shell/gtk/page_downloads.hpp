#pragma once
// Saves the page's downloads (its CSV, picture and backup files, handed over as blob: links) into
// the user's Downloads folder under the suggested name made safe, never replacing a file; every
// other download is cancelled. The page hears of each: "file-saved" with the file's `name`, or
// "file-save-failed" with the `name` and the `error`, which also goes to standard error.
// Thread: the GTK main thread.
#include <webkit2/webkit2.h>

namespace quorlane::shell::gtk {

// Handles every download started in `context` from now on; the page that started a download
// hears of it while its view lives.
void save_page_downloads(WebKitWebContext* context);

}  // namespace quorlane::shell::gtk
