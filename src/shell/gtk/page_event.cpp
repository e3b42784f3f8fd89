/*
 * Sends a named event to the page through a script that calls the page's dispatch function, if one
 * is defined.
 */
#include "shell/gtk/page_event.hpp"

#include <string>

#include "common/json_writer.hpp"

namespace quorlane::shell::gtk {

void dispatch_page_event(WebKitWebView* view, std::string_view event,
                         std::string_view payload_json) {
  std::string script = "window.__quorlaneDispatch && window.__quorlaneDispatch(";
  json::append_string(script, event);
  script += ',';
  // The payload is inserted unescaped, so it must already be a valid JSON value, while the event
  // name is quoted as a JSON string.
  script += payload_json;
  script += ')';
  // The result is never awaited, and a page without the dispatch function just ignores the call.
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quorlane::shell::gtk
