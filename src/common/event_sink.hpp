#pragma once
// Where the backend's events to the page go ("activity-updated" with a null payload). The shell
// fills it once its window exists; until then, and in tests without a page, events go nowhere or
// to a recording fake. Thread: any; implementations hop to their own thread themselves.
#include <string_view>

namespace quorlane {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Sends the named event with a null payload to every page.
  virtual void emit(std::string_view event) = 0;
};

}  // namespace quorlane
