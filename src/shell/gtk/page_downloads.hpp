#pragma once
// Saves the page's downloads (its CSV, picture and backup files, handed over as blob: links) into
// the user's Downloads folder under the suggested name made safe, never replacing a file; every
// other download is cancelled. The page hears of each: "file-saved" with the file's `name`, or
// "file-save-failed" with the `name` and the `error`, which also goes to standard error.
// Thread: the GTK main thread.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace quorlane::shell::gtk {

// Tells the page `event` with its JSON payload.
using PageNotice = std::function<void(std::string_view event, const std::string& payload_json)>;

// Handles every download started in `context` from now on; `notice` lives as long as the context.
void save_page_downloads(WebKitWebContext* context, PageNotice notice);

}  // namespace quorlane::shell::gtk
