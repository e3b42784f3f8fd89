#pragma once
// The page's alert boxes as the program's own message dialogs, titled with the program's name:
// WebKit's own title them with the page's internal address.
// Thread: the GTK main thread.
#include <webkit2/webkit2.h>

#include <string>

namespace quorlane::shell::gtk {

// Shows every alert that `view`'s page raises from now on in a dialog titled `title`, over the
// view's window; the page waits until it is closed, as for WebKit's own. Other script dialogs
// (confirm, prompt) stay WebKit's.
void title_page_alerts(WebKitWebView* view, std::string title);

}  // namespace quorlane::shell::gtk
