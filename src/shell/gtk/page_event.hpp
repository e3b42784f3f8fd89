#pragma once
// Hands an event to the page script of a web view: the page's dispatcher gets the event's name
// and its JSON payload; a page without the dispatcher ignores it.
// Thread: the GTK main thread.
#include <webkit2/webkit2.h>

#include <string_view>

namespace quorlane::shell::gtk {

void dispatch_page_event(WebKitWebView* view, std::string_view event,
                         std::string_view payload_json);

}  // namespace quorlane::shell::gtk
