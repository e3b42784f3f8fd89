#pragma once
// Session events from D-Bus: lock and unlock of this login session and suspend and resume of the
// machine from logind on the system bus, and the session screensaver's ActiveChanged on the
// session bus. Each kind is reported as a transition only: a second lock notice while locked (say
// logind's Lock followed by the screensaver's ActiveChanged) reports nothing. Signals are taken
// only from the current owner of the service's well-known name.
// Thread: build on any thread; then only the session-listener thread drives the source.
#include <memory>
#include <string>

#include "platform/session_events.hpp"

namespace quorlane::platform {

struct SessionBusOptions {
  std::string system_bus_address;   // where logind is; empty: the system bus
  std::string session_bus_address;  // where the screensaver is; empty: the session bus
  std::string login_session_path;   // the logind session to follow; empty: asked of logind
};

// Connects to both buses and subscribes to the signals. A bus that cannot be reached is left
// out without a report (its events never come); the source itself always works.
[[nodiscard]] std::unique_ptr<SessionEventSource> make_session_bus_events(
    const SessionBusOptions& options);

}  // namespace quorlane::platform
