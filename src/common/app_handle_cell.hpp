#pragma once
// The once-filled cell that holds the page's event sink: start-up creates it empty, the shell's
// setup step fills it once its window exists, and background workers emit through it. Until it is
// filled, emits go nowhere. Thread: any; lock-free. The sink must live for the rest of the process.
#include <atomic>
#include <string_view>

#include "common/event_sink.hpp"

namespace quorlane {

class AppHandleCell {
 public:
  // Fills the cell with `sink`; false, with the cell unchanged, when it was already filled.
  bool set(EventSink* sink) {
    EventSink* empty = nullptr;
    return sink != nullptr && sink_.compare_exchange_strong(empty, sink);
  }

  // The sink, or null while the cell is empty.
  [[nodiscard]] EventSink* get() const { return sink_.load(); }

  // Emits `event` with a null payload through the sink; does nothing while the cell is empty.
  void emit(std::string_view event) const {
    if (EventSink* sink = get()) sink->emit(event);
  }

 private:
  std::atomic<EventSink*> sink_{nullptr};
};

}  // namespace quorlane
